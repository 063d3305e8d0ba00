// Texts of any shape through the emulated device's exports, after an invoice was issued, then
// every query over its store: the device refuses what it cannot take, never crashes, and keeps
// a store whose records still add up.
// Input: one byte choosing the call, one byte argument (query mode, item, flag), then the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

#if !defined(_WIN32)
#include <dlfcn.h>

namespace {


void* Library() {
  static void* handle = [] {
    std::string exe = zv::platform::ExecutablePath();
    std::string dir = exe.substr(0, exe.rfind('/'));
    return dlopen((dir + "/../lib/libTaxZovoBase.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  }();
  return handle;
}

template <typename F>
F Get(const char* name) {
  return reinterpret_cast<F>(dlsym(Library(), name));
}

// A VAT record framed for issuing, under the default stock.
std::string FirstInvoice() {
  std::string body = "20261215000000002710000000000514" + std::string(24 + 120, '2') + "00093000" +
                     "00000000000000" + std::string(40, '2') + "000001" "661234567890" +
                     std::string(12, '0') + "07680000" "001100253130" "00000001" + std::string(20, '0');
  char length[16];
  std::snprintf(length, sizeof length, "%08x", static_cast<unsigned>(body.size() / 2));
  return length + body + "00000000";
}

std::string Query(int mode, std::string condition) {
  char* held = nullptr;
  Get<int (*)(int, char*, int, char**)>("ZV_QueryInvo")(mode, &condition[0], 0, &held);
  std::string text = held ? held : "";
  if (held) Get<int (*)(char**)>("ZV_FreeMemory")(&held);
  return text;
}

void Dispatch(uint8_t call, uint8_t argument, std::string text) {
  char io[8192];
  char* t = &text[0];
  switch (call % 14) {
    case 0: Get<int (*)(unsigned char, char*, char*)>("ZV_MakeoutInvo")(argument & 1, t, io); break;
    case 1: Get<int (*)(char*)>("ZV_BlankoutInvo")(t); break;
    case 2: Get<int (*)(unsigned char, char*)>("ZV_SignInvo")(1, t); break;
    case 3: Query(argument, text); break;
    case 4: Get<int (*)(unsigned char, char*)>("ZV_WriteManageData")(2, t); break;
    case 5: Get<int (*)(unsigned char, char*, char*)>("ZV_SendManageData")(2, t, io); break;
    case 6: Get<int (*)(unsigned char, unsigned char, char*)>("ZV_WriteInvoSection")(2, 0, t); break;
    case 7: Get<int (*)(unsigned char, char*)>("ZV_UpdateStockInfo")(2, t); break;
    case 8: Get<int (*)(unsigned char, char*)>("ZV_UpdateUploadInfo")(argument & 1, t); break;
    case 9: Get<int (*)(char*)>("ZV_WriteCommonData")(t); break;
    case 10: Get<int (*)(char*, char*)>("ZV_ReadCommonData")(t, io); break;
    case 11: Get<int (*)(char*, char*)>("ZV_ClientGenerateInsideAuth")(t, io); break;
    case 12: Get<int (*)(unsigned char, char*)>("ZV_SetClock")(2, t); break;
    default: Get<int (*)(unsigned char, char*)>("ZV_ReadManageData")(argument, io); break;
  }
}

// Every record of the store, walked by its body lengths, must end where the text ends.
void CheckStore() {
  std::string text = Query(1, "0000010199991231");
  size_t position = 0;
  while (position + 14 <= text.size()) {
    unsigned long length = std::strtoul(text.substr(position + 6, 8).c_str(), nullptr, 16);
    position += 14 + 2 * length;
  }
  if (position != text.size()) std::abort();
  Query(0x21, "00000000");
  Query(64, "");
  Query(0x32, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Library() || size < 2) return 0;
  char io[8192];
  char pin[] = "88888888";
  Get<int (*)()>("ZVEmu_Reset")();
  Get<int (*)(unsigned char, char*)>("ZV_OpenApp")(1, io);
  Get<int (*)(char*)>("ZV_CheckPIN")(pin);
  Get<int (*)(unsigned char, char*)>("ZV_SelectInvoType")(4, io);
  std::string first = FirstInvoice();
  Get<int (*)(unsigned char, char*, char*)>("ZV_MakeoutInvo")(0, &first[0], io);
  Dispatch(data[0], data[1], std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
  CheckStore();
  return 0;
}
#else
// The emulated device is bound with dlopen; on Windows this target replays nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
#endif
