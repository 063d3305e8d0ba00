// The device's management-data, invoice-type and section records, read field by field. Each
// reader fills a local record and hands it over only when the device call succeeded, so a
// failure leaves the caller's records as they were.
#include <cstdint>
#include <cstdlib>

#include "device/czovoxx.h"
#include "device/device_api.h"
#include "device/record_text.h"
#include "util/text/convert.h"
#include "util/text/crt.h"

namespace zv {

namespace {

using E = FieldEncoding;

// Management data items.
constexpr unsigned char kItemTaxpayer = 1;
constexpr unsigned char kItemApprovedCodes = 2;
constexpr unsigned char kItemOilStock = 3;
constexpr unsigned char kItemPeriod = 17;
constexpr unsigned char kItemMonitor = 18;
constexpr unsigned char kItemTaxRates = 19;
constexpr unsigned char kItemPlatform = 20;

// Item 1, the fixed part; the two length-prefixed names follow at 124.
const RecordField<CZovoxx> kTaxpayer[] = {
    {6, 12, E::kText, &CZovoxx::sksbbh},  {18, 14, E::kText, &CZovoxx::djsj},
    {32, 2, E::kText, &CZovoxx::qylx},    {34, 4, E::kDec, &CZovoxx::kpjh},
    {38, 20, E::kText, &CZovoxx::djxh},   {58, 2, E::kText, &CZovoxx::kpbz},
    {60, 24, E::kName, &CZovoxx::swjgdm}, {84, 40, E::kName, &CZovoxx::nsrsbh},
};
constexpr size_t kTaxpayerNames = 124;

// Item 17.
const RecordField<PeriodInfo> kPeriod[] = {
    {8, 14, E::kText, &PeriodInfo::kpqysj},
    {22, 14, E::kText, &PeriodInfo::kpjzsj},
    {36, 8, E::kText, &PeriodInfo::bsqsrq},
    {44, 8, E::kText, &PeriodInfo::bszzrq},
};
const RecordField<MonitorInfo> kMonitorPeriod[] = {
    {8, 14, E::kText, &MonitorInfo::kpqysj},
    {22, 14, E::kText, &MonitorInfo::kpjzsj},
    {36, 8, E::kText, &MonitorInfo::bsqsrq},
    {44, 8, E::kText, &MonitorInfo::bszzrq},
};

// Item 18: amounts in fen.
const RecordField<MonitorInfo> kMonitorLimits[] = {
    {10, 12, E::kAmount2, &MonitorInfo::dzkpxe},  {22, 12, E::kAmount2, &MonitorInfo::zsljxe},
    {34, 12, E::kAmount2, &MonitorInfo::fsljxe},  {46, 8, E::kDec, &MonitorInfo::fpljzsxz},
    {54, 8, E::kDec, &MonitorInfo::zsfpljzsxz},   {62, 8, E::kDec, &MonitorInfo::fsfpljzsxz},
    {72, 2, E::kDec, &MonitorInfo::scjzrq},       {74, 4, E::kDec, &MonitorInfo::lxkpsc},
    {78, 8, E::kDec, &MonitorInfo::lxkpzs},       {86, 12, E::kAmount2, &MonitorInfo::lxzsljje},
    {98, 12, E::kAmount2, &MonitorInfo::lxfsljje},
};

// Item 19: records of 48 characters from 6.
const RecordField<TaxRateItem> kTaxRate[] = {
    {0, 6, E::kAmount5, &TaxRateItem::sl},
    {6, 2, E::kDec, &TaxRateItem::hsbz},
    {8, 40, E::kName, &TaxRateItem::slmc},
};
constexpr size_t kTaxRatesStart = 6;
constexpr size_t kTaxRateRecord = 48;

// Item 3: the serial number, then records of 66 characters from 70.
constexpr size_t kOilSerialAt = 6, kOilSerialWidth = 64;
constexpr size_t kOilStart = 70, kOilRecord = 66;
constexpr size_t kOilCodeWidth = 48, kOilSignAt = 48, kOilQuantityAt = 50, kOilQuantityWidth = 16;
constexpr uint64_t kOilNegative = 1;

// Invoice type selection: byte counts of the code and the number.
constexpr size_t kCodeBytesAt = 14, kNumberBytesAt = 22;

// Section records: offsets within a record that depend on C (code digits) and N (number digits).
struct SectionLayout {
  size_t c, n;
  size_t HeaderCountAt() const { return c + n + 8; }
  size_t FirstRecordAt() const { return c + n + 16; }
  size_t RecordWidth() const { return 2 * (c + n) + 104; }
};

// "%08d" of the first number plus the count less one: at least eight characters, zero-filled
// after the sign. Summed in 64 bits: a first number and a count near the 32-bit limit must not
// wrap into a wrong or negative last number.
std::string LastNumber(const std::string& qshm, const std::string& fpfs) {
  constexpr size_t kWidth = 8;
  const int64_t last = static_cast<int64_t>(CrtAtoi(qshm.c_str())) + CrtAtoi(fpfs.c_str()) - 1;
  const bool negative = last < 0;
  std::string digits = std::to_string(negative ? -last : last);
  const size_t width = negative ? kWidth - 1 : kWidth;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

InvoSection ReadSection(const RecordText& record, const SectionLayout& layout) {
  const size_t c = layout.c, n = layout.n;
  InvoSection section;
  section.fpdm = Number12To10(record.Text(0, c));
  section.dqdfphm = record.Text(c, n);
  section.lgrq = record.Text(c + n, 8);
  section.lgry = record.Name(c + n + 8, 40);
  section.qshm = record.Text(2 * c + n + 48, n);
  section.fpfs = record.Dec(2 * c + 2 * n + 48, 8);
  section.syfs = record.Dec(2 * c + 2 * n + 56, 8);
  section.zzhm = LastNumber(section.qshm, section.fpfs);
  return section;
}

size_t DigitCount(int digits) { return digits > 0 ? static_cast<size_t>(digits) : 0; }

}  // namespace

bool CZovoxx::ReadManageItem(unsigned char item) {
  ClearIoBuffer();
  return Succeeded(DeviceLibrary().ReadManageData(item, IoBuffer), kOpManageData);
}

bool CZovoxx::ReadTaxpayerInfo() {
  if (!ReadManageItem(kItemTaxpayer)) return false;
  const std::string text = IoText();
  const RecordText record(text);
  ReadFields(record, 0, kTaxpayer, this);
  const size_t officeLength = 2 * record.Num(kTaxpayerNames, 2);
  swjgmc = record.Name(kTaxpayerNames + 2, officeLength);
  const size_t nameAt = kTaxpayerNames + 2 + officeLength;
  nsrmc = record.Name(nameAt + 2, 2 * record.Num(nameAt, 2));
  return true;
}

bool CZovoxx::ReadPeriodInfo(PeriodInfo* out) {
  if (!ReadManageItem(kItemPeriod)) return false;
  const std::string text = IoText();
  ReadFields(RecordText(text), 0, kPeriod, out);
  return true;
}

bool CZovoxx::ReadMonitorInfo(MonitorInfo* out) {
  MonitorInfo info = *out;
  if (!ReadManageItem(kItemPeriod)) return false;
  std::string text = IoText();
  ReadFields(RecordText(text), 0, kMonitorPeriod, &info);
  if (!ReadManageItem(kItemMonitor)) return false;
  text = IoText();
  ReadFields(RecordText(text), 0, kMonitorLimits, &info);
  *out = std::move(info);
  return true;
}

bool CZovoxx::ReadTaxRates(std::vector<TaxRateItem>* out) {
  if (!ReadManageItem(kItemTaxRates)) return false;
  const std::string text = IoText();
  const RecordText record(text);
  // A last record may be cut short; its missing fields read as empty or zero.
  for (size_t at = kTaxRatesStart; at < record.size(); at += kTaxRateRecord) {
    TaxRateItem item;
    ReadFields(record, at, kTaxRate, &item);
    out->push_back(std::move(item));
  }
  return true;
}

bool CZovoxx::ReadOilStock(std::vector<TextPair>* stock, std::string* lsh) {
  if (!ReadManageItem(kItemOilStock)) return false;
  const std::string text = IoText();
  const RecordText record(text);
  *lsh = record.Name(kOilSerialAt, kOilSerialWidth);
  for (size_t at = kOilStart; at < record.size(); at += kOilRecord) {
    std::string quantity = record.Amount(at + kOilQuantityAt, kOilQuantityWidth, 5);
    if (record.Num(at + kOilSignAt, 2) == kOilNegative) quantity.insert(0, 1, '-');
    stock->emplace_back(record.Name(at, kOilCodeWidth), std::move(quantity));
  }
  return true;
}

bool CZovoxx::ReadApprovedCodes(std::string* out, int part) {
  if (!ReadManageItem(kItemApprovedCodes)) return false;
  const std::string text = IoText();
  const RecordText record(text);
  const size_t firstLength = 2 * record.Num(6, 2);
  switch (part) {
    case 1: *out = record.Text(8, firstLength); return true;
    case 2: *out = record.Text(10 + firstLength, 2 * record.Num(8 + firstLength, 2)); return true;
    default: SetOperationError(kOpBadArgument); return false;
  }
}

bool CZovoxx::ReadPlatformInfo(std::string* ptlx, std::string* ptxh) {
  if (!ReadManageItem(kItemPlatform)) {
    // A device that was never given platform data answers "no such data" (D106): not a fault.
    if (DeviceStatusText != "09D106" && DeviceStatusText != "09d106") return false;
    RecordError(0, DeviceMessage(0));
    return true;
  }
  const std::string text = IoText();
  const RecordText record(text);
  const size_t typeLength = 2 * record.Num(6, 2);
  if (typeLength != 0) *ptlx = record.Name(8, typeLength);
  const size_t modelAt = 8 + typeLength;
  const size_t modelLength = 2 * record.Num(modelAt, 2);
  if (modelLength != 0) *ptxh = record.Name(modelAt + 2, modelLength);
  return true;
}

bool CZovoxx::QueryInvoTypes() {
  ClearIoBuffer();
  if (!Succeeded(DeviceLibrary().QueryInvoType(IoBuffer), kOpInvoTypes)) return false;
  // Characters 0-1 hold the count; every byte after them is one type.
  const std::string types = RecordText(IoText()).Raw(2, std::string::npos);
  InvoTypeList = HexPairsToDec3(types.c_str());
  return true;
}

bool CZovoxx::ReadLastDeclareDates() {
  std::string dates[3];
  for (unsigned char item = 0; item < 3; ++item) {
    ClearIoBuffer();
    if (!Succeeded(DeviceLibrary().ReadLastDeclareDate(item, IoBuffer), kOpLastDeclare)) return false;
    dates[item] = IoText();
  }
  for (int i = 0; i < 3; ++i) LastDeclare[i] = std::move(dates[i]);
  return true;
}

bool CZovoxx::SelectInvoType(const std::string& fplxdm) {
  // The device takes the type as one byte: a type it cannot carry is refused, never cut to
  // another type.
  const long value = std::strtol(fplxdm.c_str(), nullptr, 10);
  if (value < 1 || value > 255) {
    SetOperationError(kOpSelectType);
    return false;
  }
  ClearIoBuffer();
  const int result = DeviceLibrary().SelectInvoType(static_cast<unsigned char>(value), IoBuffer);
  if (!Succeeded(result, kOpSelectType)) return false;
  const std::string text = IoText();
  const RecordText record(text);
  CodeDigits = static_cast<int>(2 * record.Num(kCodeBytesAt, 2));
  NumberDigits = static_cast<int>(2 * record.Num(kNumberBytesAt, 2));
  return true;
}

bool CZovoxx::QueryInvoSection(InvoSectionInfo* out) {
  ClearIoBuffer();
  if (!Succeeded(DeviceLibrary().QueryInvoSection(2, IoBuffer), kOpQuerySection)) return false;
  const std::string text = IoText();
  const RecordText record(text);
  const SectionLayout layout{DigitCount(CodeDigits), DigitCount(NumberDigits)};
  InvoSectionInfo info;
  info.sections = out->sections;
  info.fplgbw = text;
  info.dqfpdm = Number12To10(record.Text(0, layout.c));
  info.dqfphm = record.Text(layout.c, layout.n);
  info.zsyfs = record.Dec(layout.c + layout.n, 8);
  const int32_t count = static_cast<int32_t>(record.Num(layout.HeaderCountAt(), 8));
  size_t at = layout.FirstRecordAt();
  for (int32_t k = 0; k < count && at < record.size(); ++k, at += layout.RecordWidth()) {
    const std::string cut = record.Text(at, layout.RecordWidth());
    info.sections.push_back(ReadSection(RecordText(cut), layout));
  }
  *out = std::move(info);
  return true;
}

}  // namespace zv
