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
// The same calls with the arguments they were given, "Function(arguments) result\n": texts as
// given ("null" for none), PINs as one '*' a character, buffers as "data", numbers in decimal,
// a length passed by reference as its value on the way in, and the signature to verify as
// "data ending XX" with its last byte in hex; and each object's construction and destruction,
// "CSm2Clt()\n" and "~CSm2Clt()\n". Copied out as ZVKey_Journal does.
ZVEMU_EXPORT int ZVKey_Calls(char* buffer, int capacity);
// Wrong PINs the key still accepts before it locks (makes the key on first use).
ZVEMU_EXPORT int ZVKey_TriesLeft(void);

// The certificate decoder's own: the next GetCertInfo returns result.
ZVEMU_EXPORT void ZVCert_FailNext(int result);

}  // extern "C"
