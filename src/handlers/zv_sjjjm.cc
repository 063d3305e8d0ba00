#include "handlers/zv_sjjjm.h"

#include <cstdio>
#include <vector>

#include "device/device_api.h"
#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "platform/platform.h"
#include "util/aes.h"
#include "util/base64.h"
#include "util/convert.h"
#include "util/sm3.h"

namespace zv {

namespace {
constexpr size_t kBlockBytes = 64;          // IV, key, digest
constexpr size_t kDeviceOutputBytes = 256;  // the most the device gives back for the block
constexpr size_t kHeaderNumberBytes = 12;
constexpr int64_t kFileFailed = kParamBase + 0x2D;
constexpr int kTemporaryNameTries = 8;

// "0100" and the device number in 16 bytes, no terminator. The device gives 12 digits; a
// shorter number is filled with zero bytes and a longer one cut, so the layout holds.
std::string FileHeader(const std::string& sksbbh) {
  std::string header = "0100" + sksbbh.substr(0, kHeaderNumberBytes);
  header.resize(4 + kHeaderNumberBytes, '\0');
  return header;
}

// A new file of a random name in the target's folder, so that it can take the target's place
// in one rename; name gets its path. Null when the folder takes no new file.
std::FILE* CreateTemporaryBeside(const std::string& target, std::string* name) {
  const std::string folder = platform::FolderOfPath(target);
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    unsigned char random[8];
    if (!platform::RandomBytes(random, sizeof random)) return nullptr;
    *name = folder + "~zv" + BytesToHex(random, sizeof random) + ".tmp";
    if (std::FILE* file = platform::CreateNewFile(*name)) return file;
    if (!platform::PathExists(*name)) return nullptr;  // the folder refused, not a name taken
  }
  return nullptr;
}

// Key material is wiped before its memory is given back.
void Wipe(unsigned char* bytes, size_t count) {
  volatile unsigned char* p = bytes;
  while (count-- > 0) *p++ = 0;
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
  if (ysj.empty()) return SetParamError(kParamBase + 0x2B);
  if (wjlj.empty() || wjlj.find('\0') != std::string::npos) return SetParamError(kParamBase + 0x2C);
  return 0;
}

int64_t ZV_Sjjjm::EncryptKeyOnDevice(const unsigned char block[64], std::string* deviceOutput) {
  if (!Device.OpenApp()) return CopyDeviceError();
  std::vector<unsigned char> in(block, block + kBlockBytes);
  unsigned char out[kDeviceOutputBytes] = {};
  unsigned long length = 0;
  const int result = DeviceLibrary().DataEnDecrypt(0, in.data(), kBlockBytes, out, length);
  Wipe(in.data(), in.size());
  if (result != 0) {
    Device.SetDeviceError(result, kOpEnDecrypt);
    return CopyDeviceError();
  }
  // A length beyond the buffer the device wrote into means a cut key block, which no reader
  // of the file could open: a failure of the call, and no file.
  if (length > sizeof out) {
    Device.SetOperationError(kOpEnDecrypt);
    return CopyDeviceError();
  }
  deviceOutput->assign(reinterpret_cast<char*>(out), length);
  DeviceLibrary().CloseApp();
  return 0;
}

// The image goes to a new file beside the target, which takes the target's place only once it
// is written whole and closed: a write cut short (a full disk) is a failure that leaves the
// target as it was, and a program that has the old file mapped (a library loaded from that
// folder) keeps reading it on POSIX; Windows refuses to replace a file that is mapped or open
// without delete sharing, which is a failure that leaves it as it was. Only a plain file is
// replaced: a rename would put a file in place of a folder, a device or a pipe.
int64_t ZV_Sjjjm::WriteDataFile(const std::string& image) {
  if (platform::PathExists(wjlj) && !platform::IsPlainFile(wjlj)) return SetParamError(kFileFailed);
  std::string temporary;
  std::FILE* file = CreateTemporaryBeside(wjlj, &temporary);
  if (file == nullptr) return SetParamError(kFileFailed);
  const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size() &&
                       platform::FlushFileToDisk(file);
  const bool closed = std::fclose(file) == 0;
  if (written && closed && platform::MoveFileOver(temporary, wjlj)) return 0;
  platform::RemoveFile(temporary);
  return SetParamError(kFileFailed);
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
  Wipe(block, sizeof block);
  if (code != 0) return code;
  std::string image = FileHeader(Device.sksbbh) + deviceOutput;
  image.append(reinterpret_cast<const char*>(cipher.data()), cipher.size());
  return WriteDataFile(image);
}

}  // namespace zv
