// Texts of any shape through the emulated device's exports, after an invoice was issued, then
// every query over its store: the device refuses what it cannot take, never crashes, and keeps
// a store whose records still add up.
// Input: one byte choosing the call, one byte argument (query mode, item, flag), then the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emulators.h"

namespace {

zvtest::EmuDeviceApi& Emu() { return zvfuzz::EmuDevice(); }

std::string Query(int mode, std::string condition) {
  char* held = nullptr;
  Emu().QueryInvo(mode, &condition[0], 0, &held);
  std::string text = held ? held : "";
  if (held) Emu().FreeMemory(&held);
  return text;
}

void Dispatch(uint8_t call, uint8_t argument, std::string text) {
  char io[8192];
  char* t = &text[0];
  switch (call % 14) {
    case 0: Emu().MakeoutInvo(argument & 1, t, io); break;
    case 1: Emu().BlankoutInvo(t); break;
    case 2: Emu().SignInvo(1, t); break;
    case 3: Query(argument, text); break;
    case 4: Emu().WriteManageData(2, t); break;
    case 5: Emu().SendManageData(2, t, io); break;
    case 6: Emu().WriteInvoSection(2, 0, t); break;
    case 7: Emu().UpdateStockInfo(2, t); break;
    case 8: Emu().UpdateUploadInfo(argument & 1, t); break;
    case 9: Emu().WriteCommonData(t); break;
    case 10: Emu().ReadCommonData(t, io); break;
    case 11: Emu().ClientGenerateInsideAuth(t, io); break;
    case 12: Emu().SetClock(2, t); break;
    default: Emu().ReadManageData(argument, io); break;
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
  zvfuzz::StartInput();
  if (size >= 2) {
    Dispatch(data[0], data[1], std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    CheckStore();
  }
  zvfuzz::EndInput();
  return 0;
}
