// The texts of the device operation codes (0x1000-0x1053) and of the status words the device
// reports: one constant table addressed by code, 0 to 0xFFFE.
#pragma once
#include <cstdint>

namespace zv {

constexpr int64_t kDeviceMessageCount = 0xFFFF;  // entries 0 to 0xFFFE; 0xFFFF has none

// The text of a code or status word; the empty text for entries the table does not name and
// for anything outside 0 to 0xFFFE. Never null.
const char* DeviceMessage(int64_t code);

}  // namespace zv
