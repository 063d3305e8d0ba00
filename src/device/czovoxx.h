// The program's one gateway to the device: calls the device base library with its own 8192-byte
// buffer, reads the record texts that come back, keeps what the open sequence learnt about the
// device and the taxpayer, and records the last failure as a code and a message that the
// handler copies into its response. One per request (the handler's Device member); handlers
// never call the device library themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_messages.h"
#include "device/device_records.h"
#include "util/text/text_pair.h"

namespace zv {

class CSignData;

// The operation codes this object records (the texts are DeviceMessage of each).
enum DeviceOperation : int {
  kOpNoDevice = 0x1000,        // OpenApp -1
  kOpNotTaxDevice = 0x1001,    // OpenApp -2
  kOpNotTaxDevice2 = 0x1002,   // OpenApp -3
  kOpOpenUnexpected = 0x1003,  // OpenApp, any other non-zero result
  kOpClock = 0x1005,
  kOpCheckPin = 0x1006,
  kOpManageData = 0x100C,
  kOpModifyPin = 0x100D,
  kOpMakeout = 0x1013,
  kOpBlankout = 0x1015,
  kOpWriteSection = 0x1017,
  kOpQuerySection = 0x1019,
  kOpSummary = 0x101B,
  kOpInvoStatus = 0x101E,
  kOpStatistics = 0x1020,
  kOpInvoTypes = 0x1021,
  kOpSelectType = 0x1027,
  kOpLastDeclare = 0x1028,
  kOpCertSign = 0x102A,
  kOpCertPin = 0x102B,
  kOpWriteManage = 0x102D,
  kOpSendManage = 0x102E,
  kOpCertInfo = 0x102F,
  kOpWriteCommon = 0x1030,
  kOpReadCommon = 0x1031,
  kOpUploadInfo = 0x1037,
  kOpBadArgument = 0x1047,
  kOpCertChangePin = 0x1048,
  kOpStockInfo = 0x1049,
  kOpEnDecrypt = 0x104A,
  kOpQueryText = 0x104B,
  kOpUnuploaded = 0x104C,
  kOpDispersion = 0x104D,
  kOpSetClock = 0x104E,
  kOpSignInvo = 0x104F,
  kOpCertVerify = 0x1050,
  kOpInsideAuth = 0x1051,
  kOpUpdateKey = 0x1052,
  kOpSafeCmd = 0x1053,
};

// A signed int in decimal, '-' for negative values, no grouping.
std::string IntToText(int value);

// The 24-character common-data command of data type 1: the device number, "FF", slot 01, eight
// zeros. It addresses the device's own slot.
std::string CommonDataCommand(const std::string& sksbbh);

class CZovoxx {
 public:
  static constexpr size_t kIoBufferSize = 8192;

  CZovoxx();
  // Releases a query result still held (through the device library) and the signing key.
  virtual ~CZovoxx();
  CZovoxx(const CZovoxx&) = delete;
  CZovoxx& operator=(const CZovoxx&) = delete;

  // ---- Every method returns true on success; on failure DeviceErrorCode and DeviceErrorMsg
  // hold the code and message and the out arguments keep their contents.

  // Open sequence and management data
  bool OpenApp();
  // The device's answer is not used: the request's work is done when it closes.
  void CloseApp();
  bool ReadClock();
  bool CheckPin(const char* pin);  // a null PIN is passed as the empty text
  bool ModifyPin(const std::string& oldPin, const std::string& newPin);
  // The text of any management data item, as the device gave it.
  bool ReadManageData(unsigned char item, std::string* out);
  bool ReadTaxpayerInfo();
  bool ReadPeriodInfo(PeriodInfo* out);
  bool ReadMonitorInfo(MonitorInfo* out);         // fills the first fifteen fields
  bool ReadTaxRates(std::vector<TaxRateItem>* out);  // appends
  bool ReadOilStock(std::vector<TextPair>* stock, std::string* lsh);  // appends
  // Management data item 2 holds two length-prefixed texts of approved codes: part 1 is the
  // first, part 2 the second, each as the device's hex text. Any other part is refused (0x1047).
  bool ReadApprovedCodes(std::string* out, int part);
  // A device answer of "no such data" (status D106) counts as success with both texts kept.
  bool ReadPlatformInfo(std::string* ptlx, std::string* ptxh);
  bool QueryInvoTypes();
  bool ReadLastDeclareDates();
  // fplxdm in decimal ("004", "026"); a type outside 1-255 is refused with 0x1027.
  bool SelectInvoType(const std::string& fplxdm);
  bool QueryInvoSection(InvoSectionInfo* out);
  bool WriteInvoSection(const std::string& data);

  // Issuing, queries and statistics
  bool MakeoutInvo(unsigned char kind, const std::string& record, std::string* out);
  bool SignInvo(const std::string& data);
  bool BlankoutInvo(const std::string& data);
  bool QueryInvoStatus(const std::string& fpdm, const std::string& fphm, int* status);
  bool QueryUnuploadedCount(unsigned* count);
  // Asks for a query text and keeps it held; *length is its length in bytes. Fetch it with
  // FetchQueryResult into a buffer of at least length + 1 bytes.
  bool QueryInvoText(int mode, const std::string& condition, int* length);
  // Copies the held result with its terminating zero (at most capacity bytes, always
  // terminated) and gives it back to the device library. Without a held result: nothing.
  bool FetchQueryResult(char* buffer, size_t capacity);
  // The same into a text: the held result copied once, then given back. Without one: empty.
  bool FetchQueryResult(std::string* text);
  // Gives a held query result back to the device library (a handler that read QueryResult
  // itself); nothing when none is held.
  void ReleaseQueryResult();
  bool QueryUploadedList(int mode, UploadedInvoList* out);
  // Mode 64 when flag is true, else 65; appends.
  bool QueryInvoStatistics(std::vector<InvoStatistics>* out, bool flag);
  bool QuerySummary(std::string* out);
  // flag 1 confirms an uploaded batch, 0 withdraws it.
  bool UpdateUploadInfo(unsigned char flag, const std::string& data);

  // Device data, clock and keys
  bool WriteManageData(const std::string& data);
  bool SendManageData(const std::string& data);
  bool UpdateStockInfo(const std::string& data);
  bool ReadCommonData(const std::string& command, std::string* out);
  bool WriteCommonData(const std::string& commandAndData);
  bool SetClock(const std::string& cipher);
  bool ReadDispersionFactor(std::string* out);
  bool GenerateInsideAuth(const std::string& serverRand, std::string* out);
  bool ExeSafeCmd(const std::string& command);
  bool UpdateKey(const std::string& keyCipher);
  // The device encrypts a block of key material; out gets what it gave back. The copy the
  // device was handed is wiped.
  bool EncryptBlock(const unsigned char* block, size_t size, std::string* out);

  // Signing key
  bool VerifyCertPin(const std::string& pin);
  bool SignByCert(const std::string& pin, const std::string& text);  // sets Signature
  bool VerifyByCert(const std::string& text, const std::string& signature);
  bool ChangeCertPin(const std::string& oldPin, const std::string& newPin);
  bool GetCertItem(int selector, std::string* out);  // selector 0-7

  // The one writer of DeviceErrorCode and DeviceErrorMsg for a failed device call: result -1
  // asks the device for its status word; any other result is the library's own error.
  void SetDeviceError(int result, int code);
  // A code with its table text alone (no device detail): an answer the device gave that is too
  // short for its layout, or an argument the device call cannot take.
  void SetOperationError(int code);

  // ---- Fields read by the handlers under these names
  char IoBuffer[kIoBufferSize];
  std::string DeviceStatusText;
  int CodeDigits = 0;    // digits of an invoice code (fpdm) of the selected type
  int NumberDigits = 0;  // digits of an invoice number (fphm) of the selected type
  std::string djsj, sksbbh, nsrsbh, nsrmc, swjgdm, swjgmc;
  std::string ClockDate;  // YYYYMMDD
  std::string ClockTime;  // hhmmss
  std::string bbh, kpjh, djxh, kpbz, qylx;
  std::string Signature;  // base64, made by the last SignByCert
  int64_t DeviceErrorCode = 0;
  std::string DeviceErrorMsg;
  std::string LastDeclare[3];  // zxbsrq, zxbssj, zxhssj
  // Owned by the device library until released with the library's own FreeMemory.
  char* QueryResult = nullptr;
  std::string InvoTypeList;  // three decimal digits per type
  std::unique_ptr<CSignData> Signer;

 private:
  void RecordError(int64_t code, std::string message);
  // A device call's result: true, or false with the failure recorded under code.
  bool Succeeded(int result, int code);
  // The text the last call wrote into IoBuffer, never beyond the buffer.
  std::string IoText() const;
  void ClearIoBuffer() { IoBuffer[0] = '\0'; }
  bool ReadManageItem(unsigned char item);
  // ZV_QueryInvo into QueryResult (an earlier result still held is released first).
  int RunQuery(int mode, const std::string& condition);
  // The held result, read where the device library put it (empty when none is held).
  std::string_view HeldResult() const;
  bool KeyFailure(int code, const std::string& errorText);
};

}  // namespace zv
