// The emulated signing-key library's class, with the public members a key library of this kind
// exports. One object per caller; the emulated device behind all of them is key_store.h's.
#pragma once

#include "emu_key_control.h"

class ZVEMU_EXPORT CSm2Clt {
 public:
  CSm2Clt();
  ~CSm2Clt();

  int OpenUsbkey(char* device, char* container, char* reserved);
  int CloseUsbkey(void);
  int VerifyPin(char* pin);
  int ChangePin(char* oldPin, char* newPin);
  int SignData(unsigned char* data, unsigned long dataLength, unsigned char* signature,
               unsigned long& signatureLength, unsigned long reserved, unsigned long algorithm);
  int VerifySign(unsigned char* signature, unsigned long signatureLength, unsigned char* data,
                 unsigned long dataLength, unsigned char* cert, unsigned long certLength, unsigned long flags);
  int ReadCert(unsigned char* cert, unsigned long& certLength, unsigned long kind);
  char* Err2Str(int code);

 private:
  bool open_;
  bool pinVerified_;
};
