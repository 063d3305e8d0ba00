// SJJJM requests against the emulated device in a scratch folder, and the reading of the data
// file they write: shared by the portable tests and those that need POSIX process control.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/data_file_crypto.h"
#include "support/device_fixture.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"
#include "support/temp_folder.h"
#include "util/crypto/base64.h"

namespace zvtest {

inline std::string SjjjmRequest(const std::string& fields) {
  return "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"SJJJM\"><body><input>" + fields +
         "</input></body></business>";
}

inline std::string SjjjmFields(const std::string& data, const std::string& path) {
  const std::string ysj = zv::Base64Encode(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return "<ysj>" + ysj + "</ysj><wjlj>" + path + "</wjlj>";
}

inline std::string Sjjjm(const std::string& output) { return HandlerResponse("SJJJM", "数据加解密", output); }

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What a target holds before a request that must leave it as it was.
inline const std::string& OldContents() {
  static const char kBytes[] = "old data file\0\xff\x01 kept byte for byte";
  static const std::string old(kBytes, sizeof kBytes - 1);
  return old;
}

class SjjjmTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    dir = MakeTempFolder("zv_sjjjm");
    ASSERT_FALSE(dir.empty());
    path = InFolder(dir, "data.bin");
  }
  void TearDown() override {
    for (const std::string& name : FolderEntries(dir)) std::remove(InFolder(dir, name).c_str());
    RemoveFolder(dir);
  }

  // The 64-byte block in clear, by the emulated device's inverse operation.
  std::string DeviceDecrypt(const std::string& output) {
    char buffer[8192] = {};
    emu().OpenApp(1, buffer);
    std::string in = output;
    unsigned char out[256] = {};
    unsigned long length = 0;
    EXPECT_EQ(emu().DataEnDecrypt(1, reinterpret_cast<unsigned char*>(&in[0]), in.size(), out, length), 0);
    emu().CloseApp();
    return std::string(reinterpret_cast<char*>(out), length);
  }

  // Checks the file against the data: header, the device's block, the ciphertext under the
  // block's key and IV, its digest. Returns the ciphertext.
  std::string CheckFile(const std::string& data, size_t cipherLength) {
    return CheckImage(ReadFile(path), data, cipherLength);
  }
  // The same for the bytes of a file read elsewhere (a pipe).
  std::string CheckImage(const std::string& file, const std::string& data, size_t cipherLength) {
    EXPECT_EQ(file.size(), 80 + cipherLength);
    if (file.size() != 80 + cipherLength) return "";
    EXPECT_EQ(file.substr(0, 16), "0100661234567890");
    const std::string block = DeviceDecrypt(file.substr(16, 64));
    const std::string cipher = file.substr(80);
    EXPECT_EQ(block.substr(32), Sm3(cipher));
    EXPECT_EQ(AesCbcDecrypt(block.substr(16, 16), block.substr(0, 16), cipher), data);
    return cipher;
  }

  std::string dir, path;
};

}  // namespace zvtest
