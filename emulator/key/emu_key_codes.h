// Result codes of the emulated signing key and certificate decoder, with their texts.
// Both libraries use this table: the key library's Err2Str also explains the decoder's codes,
// as callers ask the key library for the text of a GetCertInfo failure.
#pragma once

namespace zvemu {

enum KeyResult {
  kKeyOk = 0,
  kKeyNotOpen = 1,          // a call before OpenUsbkey, or after CloseUsbkey
  kKeyNoContainer = 2,      // OpenUsbkey named another container
  kKeyPinWrong = 3,         // one try fewer left
  kKeyPinLocked = 4,        // no tries left: the key refuses every PIN
  kKeyPinNotVerified = 5,   // SignData before a successful VerifyPin
  kKeyBufferTooSmall = 6,   // the length given in is below what the answer needs
  kKeySignatureInvalid = 7, // VerifySign: the signature does not match the data
  kKeyBadArgument = 8,      // a null pointer, an unknown certificate kind, an empty new PIN
  kKeyStateUnavailable = 9, // no development PIN file, or the state file cannot be read or written
  kKeyCryptoFailure = 10,   // the cryptographic library failed
  kCertMalformed = 20,      // GetCertInfo: the bytes are not a certificate
  kCertNoSuchField = 21,    // GetCertInfo: a field number this decoder does not know
  kCertTextTooLong = 22,    // GetCertInfo: the field does not fit the text buffer
};

inline const char* KeyResultText(int code) {
  switch (code) {
    case kKeyOk: return "成功";
    case kKeyNotOpen: return "密钥未打开";
    case kKeyNoContainer: return "密钥容器不存在";
    case kKeyPinWrong: return "证书口令错误";
    case kKeyPinLocked: return "证书口令已锁定";
    case kKeyPinNotVerified: return "证书口令未校验";
    case kKeyBufferTooSmall: return "缓冲区不足";
    case kKeySignatureInvalid: return "签名验证失败";
    case kKeyBadArgument: return "参数错误";
    case kKeyStateUnavailable: return "密钥数据不可用";
    case kKeyCryptoFailure: return "密码运算失败";
    case kCertMalformed: return "证书格式错误";
    case kCertNoSuchField: return "证书项不存在";
    case kCertTextTooLong: return "证书项过长";
    default: return "未知错误";
  }
}

}  // namespace zvemu
