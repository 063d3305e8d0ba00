// Requests and exact responses of the plain device handlers, for end-to-end tests, and direct
// reads of the emulated device as an independent check of what a handler wrote.
#pragma once
#include <string>

#include "support/emu_device_api.h"
#include "support/invoice_requests.h"

namespace zvtest {

// A request of `code` whose input holds `fields` as they are written.
std::string HandlerRequest(const std::string& code, const std::string& fields);
// The response of a failed request (HandlerResponse and SuccessTail: invoice_requests.h): returncode and returnmsg alone.
std::string HandlerFailure(const std::string& code, const std::string& comment, const std::string& returncode,
                           const std::string& message);

// The default device's numbers and PIN as request fields, with fplxdm when it is not empty.
std::string CommonFields(const std::string& fplxdm);

// Management data `item` as the device answers it, read in a session of its own (the type
// selected first when `type` is not 0); empty when the device refuses.
std::string ReadDeviceItem(EmuDeviceApi& emu, int item, int type);
// The section text of invoice type `type`, read the same way.
std::string ReadDeviceSections(EmuDeviceApi& emu, int type);
// Writes a whole management-data record into the device in a session of its own.
bool WriteDeviceItem(EmuDeviceApi& emu, const std::string& record);

// GBK bytes as hex digits, padded with spaces (hex 20) to `bytes`.
std::string PaddedNameHex(const std::string& text, size_t bytes);

}  // namespace zvtest
