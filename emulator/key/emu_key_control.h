// The control interface of the emulated signing key, for tests: reset, fault injection, journal.
#pragma once

#if defined(_WIN32)
#define ZVEMU_EXPORT __declspec(dllexport)
#else
#define ZVEMU_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Clears the journal and the pending faults and gives the key back its development PIN with
// all tries; the key pair and the certificate stay.
ZVEMU_EXPORT void ZVKey_Reset(void);
// The next call of the named key function ("OpenUsbkey", "VerifyPin", "SignData", ...) does
// nothing and returns result. Several calls queue up in order.
ZVEMU_EXPORT void ZVKey_FailNext(const char* function, int result);
// The journal: one line per key call, "Function result\n", oldest first. Writes at most
// capacity - 1 bytes and a NUL; returns the length of the whole journal.
ZVEMU_EXPORT int ZVKey_Journal(char* buffer, int capacity);
// Wrong PINs the key still accepts before it locks (makes the key on first use).
ZVEMU_EXPORT int ZVKey_TriesLeft(void);

// The certificate decoder's own: the next GetCertInfo returns result.
ZVEMU_EXPORT void ZVCert_FailNext(int result);

}  // extern "C"
