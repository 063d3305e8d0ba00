// The argument and state checks of the emulated key's calls, shared by the Linux emulator and
// the Windows stand-in so the two refuse the same calls with the same codes. Free of any
// library: the stand-in has no C runtime.
#pragma once

// Through the include path, not this folder: the Windows stand-ins compile a GBK copy.
#include <emu_key_codes.h>

namespace zvemu {

constexpr char kKeyContainer[] = "//SM2/SM2CONTAINER0002";
constexpr unsigned long kSigningCertKind = 2;

inline bool SameKeyText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

inline int CheckOpenArguments(const char* container) {
  return container != nullptr && SameKeyText(container, kKeyContainer) ? kKeyOk : kKeyNoContainer;
}

inline int CheckPinArguments(bool open, const char* pin) {
  if (!open) return kKeyNotOpen;
  return pin == nullptr ? kKeyBadArgument : kKeyOk;
}

inline int CheckChangePinArguments(bool open, const char* oldPin, const char* newPin) {
  if (!open) return kKeyNotOpen;
  return oldPin == nullptr || newPin == nullptr || *newPin == '\0' ? kKeyBadArgument : kKeyOk;
}

inline int CheckSignArguments(bool open, bool pinVerified, const unsigned char* data, unsigned long dataLength,
                              const unsigned char* signature) {
  if (!open) return kKeyNotOpen;
  if (signature == nullptr || (data == nullptr && dataLength)) return kKeyBadArgument;
  return pinVerified ? kKeyOk : kKeyPinNotVerified;
}

inline int CheckVerifyArguments(bool open, const unsigned char* signature, unsigned long signatureLength,
                                const unsigned char* data, unsigned long dataLength) {
  if (!open) return kKeyNotOpen;
  return (signature == nullptr && signatureLength) || (data == nullptr && dataLength) ? kKeyBadArgument : kKeyOk;
}

inline int CheckReadCertArguments(bool open, const unsigned char* cert, unsigned long kind) {
  if (!open) return kKeyNotOpen;
  return cert == nullptr || kind != kSigningCertKind ? kKeyBadArgument : kKeyOk;
}

}  // namespace zvemu
