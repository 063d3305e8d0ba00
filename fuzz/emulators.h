// The emulated device, and the emulated signing key where it is built, bound to the library
// through its test seams, for the fuzz targets that drive the device. The binding never relies
// on the library's own search for the device library: a fuzz build keeps its libraries in
// another folder than its programs, and a target that silently fell back to "no device" would
// fuzz nothing past the request's first device call.
#pragma once
#include "support/emu_device_api.h"

namespace zvfuzz {

// The emulated device's exports and control interface. The first call binds them, and the
// library's device table to the same file (and its key table to the emulated key); when that
// fails the process stops with a message, so that no fuzz run passes while reaching nothing.
zvtest::EmuDeviceApi& EmuDevice();

// Every input starts from the same device: the default profile at a fixed clock, one VAT
// invoice (004, number 00000001; signed where the emulated key is built) issued so that
// queries, voids and uploads find a record, the key's PIN tries restored, the journal empty. The device's session is left open with type
// 004 selected.
void StartInput();
// Notes whether the input reached the device: its journal holds at least one call.
void EndInput();
// How many inputs of this process reached the device.
int InputsThatReachedDevice();

}  // namespace zvfuzz
