// The input is taken as the request XML and encrypted first, so that it reaches the parser, the
// handlers and the emulated device behind them.
#include <cstdint>
#include <string>

#include "client/client.h"
#include "emulators.h"
#include "zv_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvfuzz::StartInput();
  const std::string xml(reinterpret_cast<const char*>(data), size);
  const std::string request = zv::client::EncryptRequest(xml);
  char* response = nullptr;
  ZV_OperateDisk(request.c_str(), &response);
  if (response == nullptr) __builtin_trap();
  ZV_FreeMemory(&response);
  zvfuzz::EndInput();
  return 0;
}
