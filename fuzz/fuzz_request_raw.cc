// The exported call's raw input: any bytes up to the first NUL reach the base64 decoder; the
// corpus's encrypted requests reach the handlers and the emulated device behind them.
#include <cstdint>
#include <string>

#include "emulators.h"
#include "zv_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zvfuzz::StartInput();
  const std::string request(reinterpret_cast<const char*>(data), size);
  char* response = nullptr;
  ZV_OperateDisk(request.c_str(), &response);
  if (response == nullptr) __builtin_trap();  // every call with an address gets a response
  ZV_FreeMemory(&response);
  zvfuzz::EndInput();
  return 0;
}
