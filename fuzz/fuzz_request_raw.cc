// The exported call's raw input: any bytes up to the first NUL reach the base64 decoder.
#include <cstdint>
#include <string>

#include "zv_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string request(reinterpret_cast<const char*>(data), size);
  char* response = nullptr;
  ZV_OperateDisk(request.c_str(), &response);
  if (response == nullptr) __builtin_trap();  // every call with an address gets a response
  ZV_FreeMemory(&response);
  return 0;
}
