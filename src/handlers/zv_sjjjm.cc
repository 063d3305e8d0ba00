#include "handlers/zv_sjjjm.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "platform/platform.h"
#include "util/crypto/aes.h"
#include "util/crypto/base64.h"
#include "util/text/convert.h"
#include "util/text/crt.h"
#include "util/crypto/sm3.h"

namespace zv {

namespace {
constexpr size_t kBlockBytes = 64;  // IV, key, digest
constexpr size_t kHeaderNumberBytes = 12;
constexpr int kTemporaryNameTries = 8;

// "0100" and the device number in 16 bytes, no terminator. The device gives 12 digits; a
// shorter number is filled with zero bytes and a longer one cut, so the layout holds.
std::string FileHeader(const std::string& sksbbh) {
  std::string header = "0100" + sksbbh.substr(0, kHeaderNumberBytes);
  header.resize(4 + kHeaderNumberBytes, '\0');
  return header;
}

// A new file of a random name in the target's folder, so that it can take the target's place
// in one rename; name gets its path. Null when the folder takes no new file; *refused then says
// whether it was refused to the caller, as against failing (a missing folder, a full disk).
std::FILE* CreateTemporaryBeside(const std::string& target, std::string* name, bool* refused) {
  *refused = false;
  const std::string folder = platform::FolderOfPath(target);
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    unsigned char random[8];
    if (!platform::RandomBytes(random, sizeof random)) return nullptr;
    *name = folder + "~zv" + BytesToHex(random, sizeof random) + ".tmp";
    if (std::FILE* file = platform::CreateNewFile(*name)) return file;
    const int reason = errno;
    if (!platform::PathExists(*name)) {  // the folder's answer, not a name taken
      *refused = reason == EACCES || reason == EPERM;
      return nullptr;
    }
  }
  return nullptr;
}

enum class Replaced { kYes, kFailed, kNotThisWay };

// The image goes to a new file beside the target, which takes the target's place only once it
// is written whole and closed: a write cut short (a full disk) is a failure that leaves the
// target as it was, and a program that has the old file mapped (a library loaded from that
// folder) keeps reading it on POSIX; Windows refuses to replace a file that is mapped or open
// without delete sharing, which is a failure that leaves it as it was. Where the new file
// cannot have the old one's owner and mode, or the folder takes no new file from the caller,
// the target is left untouched for a write in place.
Replaced ReplaceWhole(const std::string& target, const std::string& image, platform::Replacement replacement) {
  std::string temporary;
  bool refused = false;
  std::FILE* file = CreateTemporaryBeside(target, &temporary, &refused);
  if (file == nullptr) return refused ? Replaced::kNotThisWay : Replaced::kFailed;
  auto giveUp = [&](Replaced why) {
    std::fclose(file);
    platform::RemoveFile(temporary);
    return why;
  };
  // Taken before the bytes, so that they are never open to more readers than the target is,
  // and again after them, as a write without privilege clears a file's set-id bits.
  const bool keepOwner = replacement == platform::Replacement::kWhole;
  if (keepOwner && !platform::TakeOwnerAndMode(file, target)) return giveUp(Replaced::kNotThisWay);
  if (std::fwrite(image.data(), 1, image.size(), file) != image.size() || std::fflush(file) != 0)
    return giveUp(Replaced::kFailed);
  if (keepOwner && !platform::TakeOwnerAndMode(file, target)) return giveUp(Replaced::kNotThisWay);
  const bool flushed = platform::FlushFileToDisk(file);
  const bool closed = std::fclose(file) == 0;
  if (flushed && closed && platform::MoveFileOver(temporary, target)) return Replaced::kYes;
  platform::RemoveFile(temporary);
  return Replaced::kFailed;
}

}  // namespace

ZV_Sjjjm::ZV_Sjjjm() { SetSuccess(); }

int64_t ZV_Sjjjm::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"ysj", &ysj}, {"wjlj", &wjlj}});
  return 0;
}

// A path with a zero byte would name another file than the request shows. Any other path is
// the system's to take or refuse.
int64_t ZV_Sjjjm::Validate() {
  if (ysj.empty()) return SetParamError(kParamSourceData);
  if (wjlj.empty() || wjlj.find('\0') != std::string::npos) return SetParamError(kParamFilePath);
  return 0;
}

int64_t ZV_Sjjjm::EncryptKeyOnDevice(const unsigned char block[64], std::string* deviceOutput) {
  if (!Device.OpenApp()) return CopyDeviceError();
  // A key block the device cut short, which no reader of the file could open, fails here: no file.
  if (!Device.EncryptBlock(block, kBlockBytes, deviceOutput)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

// The file a write through the path reaches gets the bytes: a symbolic link stays a link. A new
// file takes its place where that changes nothing but its bytes; everything else is written in
// place, as the caller's own program would: every name of a file with more than one sees the
// bytes, a device or a pipe takes them, and a file the caller may not write refuses them.
int64_t ZV_Sjjjm::WriteDataFile(const std::string& image) {
  const std::string target = platform::FinalLinkTarget(wjlj);
  const platform::Replacement replacement = platform::ReplacementFor(target);
  if (replacement != platform::Replacement::kNone) {
    // A file written past the process's size limit raises a signal that ends the host: the
    // new file would be a regular one, so an image that does not fit is refused before it.
    if (image.size() > platform::FileSizeLimit()) return SetParamError(kParamFileFailed);
    const Replaced replaced = ReplaceWhole(target, image, replacement);
    if (replaced == Replaced::kYes) return 0;
    if (replaced == Replaced::kFailed) return SetParamError(kParamFileFailed);
  }
  return platform::WriteFileInPlace(target, image) ? 0 : SetParamError(kParamFileFailed);
}

int64_t ZV_Sjjjm::Execute() {
  int32_t count = 0;
  ysj = Base64Decode(ysj.data(), static_cast<int>(ysj.size()), &count);
  const size_t n = static_cast<size_t>(count) < ysj.size() ? static_cast<size_t>(count) : ysj.size();

  unsigned char block[kBlockBytes];  // IV (0-15), key (16-31), digest (32-63)
  if (!platform::RandomBytes(block, 32)) {
    // Never a weaker key: without the system's random source nothing is encrypted.
    Device.SetOperationError(kOpEnDecrypt);
    return CopyDeviceError();
  }
  std::vector<unsigned char> cipher(n + 16);
  const int length = AesCbcEncrypt(block + 16, block, reinterpret_cast<const unsigned char*>(ysj.data()),
                                   static_cast<int>(n), cipher.data());
  cipher.resize(static_cast<size_t>(length));
  int digestLength = 0;
  Sm3Hash(cipher.data(), length, block + 32, &digestLength);

  std::string deviceOutput;
  const int64_t code = EncryptKeyOnDevice(block, &deviceOutput);
  WipeBytes(block, sizeof block);
  if (code != 0) return code;
  std::string image = FileHeader(Device.sksbbh) + deviceOutput;
  image.append(reinterpret_cast<const char*>(cipher.data()), cipher.size());
  return WriteDataFile(image);
}

}  // namespace zv
