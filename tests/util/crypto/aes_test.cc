// AES-128: the fast forms behind the request decryption and data-file encryption and their
// framing (padding check, PKCS#7), against the FIPS-197 examples and the step-by-step reference
// of tests/support. aes_oracle_test.cc compares them with OpenSSL.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/aes_reference.h"
#include "util/crypto/aes.h"
#include "util/crypto/aes_fast.h"

namespace zv {
namespace {

using Bytes = std::vector<unsigned char>;
using zvtest::CAes;

// Runs the AES forms on the same blocks and requires equal bytes: the CAes reference, the table
// form and, where the processor has it, the AES-NI form. The known examples tie the reference down
// first; after that ReferenceEcbEncrypt and a hand-made CBC chain supply the expected values for
// random data. The last tests go through AesEcbDecrypt and AesCbcEncrypt, where the decryption
// returns the length left after the padding or a negative error.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  // Two digits make one byte; a single digit left at the end is dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

// Encrypts block by block with no padding and no chaining. The length of plain must be a multiple
// of 16, since a partial last block would make EncryptBlock read and write past the vectors.
Bytes ReferenceEcbEncrypt(const Bytes& key, const Bytes& plain) {
  CAes aes;
  aes.ExpandKey128(key.data());
  Bytes out(plain.size());
  for (size_t i = 0; i < plain.size(); i += 16) aes.EncryptBlock(plain.data() + i, out.data() + i);
  return out;
}

TEST(AesTest, Fips197ExamplesThroughEveryForm) {
  const struct {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"appendix B", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
      {"appendix C.1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes key = FromHex(c.key), plain = FromHex(c.plain), cipher = FromHex(c.cipher);
    CAes aes;
    aes.ExpandKey128(key.data());
    unsigned char out[16];
    aes.EncryptBlock(plain.data(), out);
    EXPECT_EQ(Bytes(out, out + 16), cipher);
    aes.DecryptBlock(cipher.data(), out);
    EXPECT_EQ(Bytes(out, out + 16), plain);

    aes_fast::DecryptEcbTable(key.data(), cipher.data(), 1, out);
    EXPECT_EQ(Bytes(out, out + 16), plain);
    // With a chain of zeros the first XOR changes nothing, so one CBC block equals the plain AES
    // block of the example.
    unsigned char chain[16] = {0};
    aes_fast::EncryptCbcTable(key.data(), chain, plain.data(), 1, out);
    EXPECT_EQ(Bytes(out, out + 16), cipher);
    if (aes_fast::HaveAesNi()) {
      aes_fast::DecryptEcbNi(key.data(), cipher.data(), 1, out);
      EXPECT_EQ(Bytes(out, out + 16), plain);
      // EncryptCbcTable left its last cipher block in the chain, so it is cleared again before the
      // second form.
      std::memset(chain, 0, 16);
      aes_fast::EncryptCbcNi(key.data(), chain, plain.data(), 1, out);
      EXPECT_EQ(Bytes(out, out + 16), cipher);
    }
  }
}

TEST(AesTest, KeyExpansionMatchesFips197AppendixA1) {
  CAes aes;
  aes.ExpandKey128(FromHex("2b7e151628aed2a6abf7158809cf4f3c").data());
  // AES-128 has eleven round keys of 16 bytes, 176 in all; bytes 160 to 175 are the last one,
  // which depends on the earlier ones.
  EXPECT_EQ(Bytes(aes.roundKey + 160, aes.roundKey + 176), FromHex("d014f9a8c9ee2589e13f0cc8b6630ca6"));
  EXPECT_EQ(CAes::SubWord(0xcf4f3c09u), 0x8a84eb01u);
}

// Odd block counts exercise the single-block tail after the four-block AES-NI batches.
TEST(AesTest, FastFormsMatchTheReferenceOverRandomKeysAndBlocks) {
  std::mt19937 rng(1105);
  for (size_t blocks : {1u, 3u, 4u, 5u, 9u, 64u}) {
    SCOPED_TRACE(blocks);
    for (int round = 0; round < 20; ++round) {
      const Bytes key = RandomBytes(rng, 16), plain = RandomBytes(rng, 16 * blocks);
      const Bytes cipher = ReferenceEcbEncrypt(key, plain);
      Bytes out(plain.size());
      aes_fast::DecryptEcbTable(key.data(), cipher.data(), blocks, out.data());
      ASSERT_EQ(out, plain);
      if (aes_fast::HaveAesNi()) {
        aes_fast::DecryptEcbNi(key.data(), cipher.data(), blocks, out.data());
        ASSERT_EQ(out, plain);
      }
      // CBC by the reference: XOR the chain in by hand, one block at a time.
      CAes aes;
      aes.ExpandKey128(key.data());
      const Bytes iv = RandomBytes(rng, 16);
      Bytes want(plain.size());
      Bytes chain = iv;
      for (size_t i = 0; i < plain.size(); i += 16) {
        unsigned char block[16];
        for (int b = 0; b < 16; ++b) block[b] = plain[i + b] ^ chain[b];
        aes.EncryptBlock(block, &want[i]);
        // The block just made is XORed into the next one; after the loop chain holds the last
        // cipher block.
        chain.assign(want.begin() + i, want.begin() + i + 16);
      }
      // Each form gets its own copy because it overwrites the chain with its last cipher block,
      // ready for a following call; the asserts below check that too.
      Bytes tableChain = iv, niChain = iv;
      aes_fast::EncryptCbcTable(key.data(), tableChain.data(), plain.data(), blocks, out.data());
      ASSERT_EQ(out, want);
      ASSERT_EQ(tableChain, chain);
      if (aes_fast::HaveAesNi()) {
        aes_fast::EncryptCbcNi(key.data(), niChain.data(), plain.data(), blocks, out.data());
        ASSERT_EQ(out, want);
        ASSERT_EQ(niChain, chain);
      }
    }
  }
}

// Plaintexts with chosen last bytes, encrypted by the reference without padding so the check
// sees them as given.
TEST(AesTest, EcbPaddingCheck) {
  const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f");
  // The result is two blocks long: 'x' bytes fill up what the tail leaves, so a tail may have at
  // most 32 bytes.
  const auto withTail = [](const Bytes& tail) {
    Bytes plain(32 - tail.size(), 'x');
    plain.insert(plain.end(), tail.begin(), tail.end());
    return plain;
  };
  // The last byte says how many bytes to remove. Five 0x05 give 32 - 5 = 27 and sixteen 0x10 give
  // 16; 0x11 is 17, more than a block, and gives -2. In 03 02 03 the last byte asks for three
  // bytes of 3, but the middle one is 2.
  const struct {
    const char* name;
    Bytes plain;
    int want;
  } cases[] = {
      {"five fives", withTail(Bytes(5, 0x05)), 27},
      {"a last 0x11 is too long", withTail({0x11}), -2},
      {"a last zero removes nothing", withTail({0x00}), 32},
      {"sixteen sixteens", withTail(Bytes(16, 0x10)), 16},
      {"one wrong byte among the padding", withTail({0x03, 0x02, 0x03}), -2},
      {"a last 0xff", withTail({0xff}), -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes cipher = ReferenceEcbEncrypt(key, c.plain);
    Bytes out(cipher.size());
    EXPECT_EQ(AesEcbDecrypt(key.data(), cipher.data(), 32, out.data()), c.want);
    EXPECT_EQ(out, c.plain);  // decrypted in place even when the check fails
  }
}

TEST(AesTest, EcbRefusesPartialBlocksAndNothing) {
  const Bytes key(16, 0x42);
  Bytes in(48, 0), out(48, 0xee);
  for (int length : {1, 15, 17, 31, 40}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(AesEcbDecrypt(key.data(), in.data(), length, out.data()), -1);
    // Only whole blocks are written; the bytes beyond them keep what they held.
    EXPECT_EQ(out[static_cast<size_t>(length)], 0xee);
  }
  EXPECT_EQ(AesEcbDecrypt(key.data(), in.data(), 0, out.data()), -1);
}

TEST(AesTest, CbcEncryptsInPlace) {
  std::mt19937 rng(3);
  const Bytes key = RandomBytes(rng, 16), iv = RandomBytes(rng, 16), plain = RandomBytes(rng, 48);
  Bytes separate(64), inPlace = plain;
  // 48 is a whole number of blocks, so padding adds 16 bytes and the buffer needs 64. It grows
  // before data() is taken, as growing may move the bytes.
  inPlace.resize(64);
  AesCbcEncrypt(key.data(), iv.data(), plain.data(), 48, separate.data());
  AesCbcEncrypt(key.data(), iv.data(), inPlace.data(), 48, inPlace.data());
  EXPECT_EQ(inPlace, separate);
}

}  // namespace
}  // namespace zv
