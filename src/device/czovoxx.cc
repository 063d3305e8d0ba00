// The device access object: construction, error recording, the open sequence and the simple
// pass-through calls. The record readers are in czovoxx_records.cc and czovoxx_queries.cc.
#include "device/czovoxx.h"

#include <cstring>

#include "device/record_text.h"
#include "device/sign_data.h"
#include "util/convert.h"

namespace zv {

namespace {
// The labels of a composed device message: an ASCII space before, an ASCII colon after.
constexpr char kCodeLabel[] = " 盘错误代码:";
constexpr char kInfoLabel[] = " 盘错误信息:";
// ZV_GetLastErr writes two characters before the status word.
constexpr size_t kStatusPrefix = 2;
// Status words up to this value get a message text of their own; a larger one, such as 0xFFFF,
// appears in the message only as the device gave it.
constexpr uint64_t kLastStatusEntry = 0xFFFE;
// With this result the cause has to be fetched through GetLastErr; another nonzero result is
// itself the status.
constexpr int kDeviceReported = -1;
}  // namespace

std::string IntToText(int value) { return std::to_string(value); }

CZovoxx::CZovoxx() : DeviceErrorMsg(DeviceMessage(0)), Signer(new CSignData()) {
  std::memset(IoBuffer, 0, sizeof IoBuffer);
}

CZovoxx::~CZovoxx() { ReleaseQueryResult(); }

// The search is bounded by the buffer size, so an answer that fills IoBuffer without a terminator
// is returned whole instead of being read past its end.
std::string CZovoxx::IoText() const {
  const void* end = std::memchr(IoBuffer, '\0', sizeof IoBuffer);
  const size_t length = end ? static_cast<const char*>(end) - IoBuffer : sizeof IoBuffer;
  return std::string(IoBuffer, length);
}

// ---- Error recording

void CZovoxx::RecordError(int64_t code, std::string message) {
  DeviceErrorCode = code;
  DeviceErrorMsg = std::move(message);
}

void CZovoxx::SetOperationError(int code) { RecordError(code, DeviceMessage(code)); }

// Builds the message for a failed device call in one of two ways. A result other than -1 is shown
// as the status itself. For -1, GetLastErr refills IoBuffer, so whatever the failed call left
// there is gone, and the status word is looked up for a second message.
void CZovoxx::SetDeviceError(int result, int code) {
  std::string message = DeviceMessage(code);
  message += kCodeLabel;
  if (result != kDeviceReported) {
    DeviceStatusText = IntToText(result);
    RecordError(code, message + DeviceStatusText);
    return;
  }
  ClearIoBuffer();
  DeviceLibrary().GetLastErr(IoBuffer);
  DeviceStatusText = IoText();
  uint64_t status = 0;
  // The test keeps the subtraction below from wrapping around on a short text. With "XX6A82" the
  // word is "6A82" and status becomes 0x6A82.
  if (DeviceStatusText.size() > kStatusPrefix) {
    const char* word = DeviceStatusText.c_str() + kStatusPrefix;
    status = HexToUInt64(word, static_cast<int>(DeviceStatusText.size() - kStatusPrefix));
  }
  message += DeviceStatusText;
  message += kInfoLabel;
  if (status <= kLastStatusEntry) message += DeviceMessage(static_cast<int64_t>(status));
  RecordError(code, std::move(message));
}

// ---- Open sequence

bool CZovoxx::OpenApp() {
  ClearIoBuffer();
  const int result = DeviceLibrary().OpenApp(1, IoBuffer);
  switch (result) {
    case 0: {
      const std::string text = IoText();
      const RecordText record(text);
      // The answer holds two fixed-width fields back to back: characters 0 to 11 and 12 to 25. A
      // failed open leaves both members as they were.
      sksbbh = record.Text(0, 12);
      bbh = record.Text(12, 14);
      return true;
    }
    // Open failures are recorded without asking GetLastErr, so their message is the one for the
    // operation code alone.
    case -1: SetOperationError(kOpNoDevice); return false;
    case -2: SetOperationError(kOpNotTaxDevice); return false;
    case -3: SetOperationError(kOpNotTaxDevice2); return false;
    // Any other answer must still stop the request, whose open step tests only the code.
    default: SetOperationError(kOpOpenUnexpected); return false;
  }
}

bool CZovoxx::ReadClock() {
  ClearIoBuffer();
  const int result = DeviceLibrary().GetClock(IoBuffer);
  if (result != 0) {
    SetDeviceError(result, kOpClock);
    return false;
  }
  const std::string text = IoText();
  const RecordText record(text);
  // The clock answer is 14 characters, eight of date followed by six of time.
  ClockDate = record.Text(0, 8);
  ClockTime = record.Text(8, 6);
  return true;
}

// ---- Pass-through calls

namespace {
// The device library takes its input texts as char*; it gets a copy of its own.
class MutableText {
 public:
  // The library may write into its argument without touching the caller's string. The pointer from
  // get() belongs to this object, which must therefore live until the call returns, and nothing
  // may be written beyond the text's own length.
  explicit MutableText(const std::string& text) : copy_(text) {}
  char* get() { return &copy_[0]; }

 private:
  std::string copy_;
};
}  // namespace

// Sets the pattern of the calls that return text: clear IoBuffer so that no rest of a longer
// earlier answer follows the new one, call the library, and copy the answer out. On failure the
// error is recorded and *out stays untouched.
bool CZovoxx::MakeoutInvo(unsigned char kind, const std::string& record, std::string* out) {
  MutableText input(record);
  ClearIoBuffer();
  const int result = DeviceLibrary().MakeoutInvo(kind, input.get(), IoBuffer);
  if (result != 0) {
    SetDeviceError(result, kOpMakeout);
    return false;
  }
  *out = IoText();
  return true;
}

bool CZovoxx::SignInvo(const std::string& data) {
  MutableText input(data);
  // The call has no answer text, so IoBuffer is neither cleared nor read unless an error has to be
  // fetched.
  const int result = DeviceLibrary().SignInvo(1, input.get());
  if (result != 0) {
    SetDeviceError(result, kOpSignInvo);
    return false;
  }
  return true;
}

bool CZovoxx::WriteManageData(const std::string& data) {
  MutableText input(data);
  const int result = DeviceLibrary().WriteManageData(2, input.get());
  if (result != 0) {
    SetDeviceError(result, kOpWriteManage);
    return false;
  }
  return true;
}

bool CZovoxx::ReadCommonData(const std::string& command, std::string* out) {
  MutableText input(command);
  ClearIoBuffer();
  const int result = DeviceLibrary().ReadCommonData(input.get(), IoBuffer);
  if (result != 0) {
    SetDeviceError(result, kOpReadCommon);
    return false;
  }
  *out = IoText();
  return true;
}

bool CZovoxx::ReadDispersionFactor(std::string* out) {
  ClearIoBuffer();
  const int result = DeviceLibrary().GetRand(16, IoBuffer);
  if (result != 0) {
    SetDeviceError(result, kOpDispersion);
    return false;
  }
  *out = IoText();
  return true;
}

bool CZovoxx::GenerateInsideAuth(const std::string& serverRand, std::string* out) {
  MutableText input(serverRand);
  ClearIoBuffer();
  const int result = DeviceLibrary().ClientGenerateInsideAuth(input.get(), IoBuffer);
  if (result != 0) {
    SetDeviceError(result, kOpInsideAuth);
    return false;
  }
  *out = IoText();
  return true;
}

bool CZovoxx::QuerySummary(std::string* out) {
  ClearIoBuffer();
  const int result = DeviceLibrary().QuerySummary(IoBuffer);
  if (result != 0) {
    SetDeviceError(result, kOpSummary);
    return false;
  }
  // The device closes the summary with 8 characters that its callers do not want.
  constexpr size_t kSummaryTail = 8;
  // A 20-character answer yields its first 12. One of 8 characters or fewer yields an empty text,
  // since the subtraction would otherwise wrap around.
  const std::string text = IoText();
  *out = text.size() > kSummaryTail ? text.substr(0, text.size() - kSummaryTail) : std::string();
  return true;
}

// ---- Signing key

namespace {
// GetCertItem's selectors 0-7 name these certificate fields; any other selector names field 0,
// which the key object refuses.
constexpr int kCertFieldBySelector[] = {1, 9, 21, 22, 27, 71, 25, 83};
}  // namespace

// The key object supplies its own error text, so this bypasses SetDeviceError and leaves
// DeviceStatusText as it was. It returns false so that callers can record and return in one
// statement.
bool CZovoxx::KeyFailure(int code, const std::string& errorText) {
  RecordError(code, DeviceMessage(code) + errorText);
  return false;
}

bool CZovoxx::VerifyCertPin(const std::string& pin) {
  std::string errorText;
  if (Signer->VerifyKeyPin(pin.c_str(), &errorText) != 0) return KeyFailure(kOpCertPin, errorText);
  return true;
}

bool CZovoxx::SignByCert(const std::string& pin, const std::string& text) {
  std::string signature, errorText;
  if (Signer->SignText(pin.c_str(), text, &signature, &errorText) != 0)
    return KeyFailure(kOpCertSign, errorText);
  // Replaced only after signing succeeded; a failed attempt keeps the previous signature, so
  // callers must go by the return value.
  Signature = std::move(signature);
  return true;
}

bool CZovoxx::VerifyByCert(const std::string& text, const std::string& signature) {
  std::string errorText;
  if (Signer->VerifyText(text, signature, &errorText) != 0)
    return KeyFailure(kOpCertVerify, errorText);
  return true;
}

bool CZovoxx::ChangeCertPin(const std::string& oldPin, const std::string& newPin) {
  std::string errorText;
  if (Signer->ChangeKeyPin(oldPin.c_str(), newPin.c_str(), &errorText) != 0)
    return KeyFailure(kOpCertChangePin, errorText);
  return true;
}

bool CZovoxx::GetCertItem(int selector, std::string* out) {
  constexpr int kSelectors = sizeof kCertFieldBySelector / sizeof kCertFieldBySelector[0];
  // The range test comes before the indexing: selector 5 gives field 71, while -1 and 8 give 0.
  const int field = selector >= 0 && selector < kSelectors ? kCertFieldBySelector[selector] : 0;
  std::string text, errorText;
  if (Signer->ReadCertField(field, &text, &errorText) != 0)
    return KeyFailure(kOpCertInfo, errorText);
  // The field passes through IoBuffer as every device answer does; a handler may read it there.
  const size_t kept = text.size() < kIoBufferSize ? text.size() : kIoBufferSize - 1;
  // The copy in IoBuffer is cut to leave room for the terminator, while *out receives the full
  // text. It has to be made before text is moved from.
  std::memcpy(IoBuffer, text.data(), kept);
  IoBuffer[kept] = '\0';
  *out = std::move(text);
  return true;
}

}  // namespace zv
