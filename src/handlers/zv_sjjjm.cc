#include "handlers/zv_sjjjm.h"

#include <cstdio>
#include <vector>

#include "device/device_api.h"
#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "platform/platform.h"
#include "util/aes.h"
#include "util/base64.h"
#include "util/sm3.h"

namespace zv {

namespace {
constexpr size_t kBlockBytes = 64;          // IV, key, digest
constexpr size_t kDeviceOutputBytes = 256;  // the most the device gives back for the block
constexpr size_t kHeaderNumberBytes = 12;

// "0100" and the device number in 16 bytes, no terminator. The device gives 12 digits; a
// shorter number is filled with zero bytes and a longer one cut, so the layout holds.
std::string FileHeader(const std::string& sksbbh) {
  std::string header = "0100" + sksbbh.substr(0, kHeaderNumberBytes);
  header.resize(4 + kHeaderNumberBytes, '\0');
  return header;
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

// A path with a zero byte would name another file than the request shows, and one beyond the
// system's path length cannot be opened as given: neither is a plain file path.
int64_t ZV_Sjjjm::Validate() {
  if (ysj.empty()) return SetParamError(kParamBase + 0x2B);
  if (wjlj.empty() || wjlj.find('\0') != std::string::npos || wjlj.size() > kMaxPathBytes)
    return SetParamError(kParamBase + 0x2C);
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
  // A length beyond the buffer the device wrote into is never read past it.
  deviceOutput->assign(reinterpret_cast<char*>(out), length < sizeof out ? length : sizeof out);
  DeviceLibrary().CloseApp();
  return 0;
}

// A write or close that fails (a full disk) is the file's failure, never success: the caller
// would otherwise take a cut file for the data. What the path names is left as it is: it may
// be something other than a file of ours.
int64_t ZV_Sjjjm::WriteDataFile(const std::string& image) {
  std::FILE* file = std::fopen(wjlj.c_str(), "wb");
  if (file == nullptr) return SetParamError(kParamBase + 0x2D);
  const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed ? 0 : SetParamError(kParamBase + 0x2D);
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

void ZV_Sjjjm::BuildOutput(std::string& response) {
  response = ResponseWriter("SJJJM").Finish(ErrorCode, ErrorMsg);
}

}  // namespace zv
