#include "codecs/mx_function.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "codecs/big_decimal.h"
#include "codecs/mx_messages.h"
#include "codecs/mx_record.h"
#include "util/text/convert.h"
#include "util/text/crt.h"
#include "util/xml/xml_document.h"

namespace zv {

ZV_MxFunction::~ZV_MxFunction() = default;

bool IsRedKind(int kind) { return kind == 1 || kind == 4; }

void ZV_MxFunction::SetKprqKpsj(std::string date, std::string time) {
  ssyf = date.substr(0, 6);
  kprq = std::move(date);
  kpsj = std::move(time);
}

void ZV_MxFunction::SetSwjg(std::string name, std::string code) {
  swjgmc = std::move(name);
  swjgdm = std::move(code);
}

void ZV_MxFunction::SetZfrqZfr(std::string date, std::string name) {
  zfrq = std::move(date);
  zfr = std::move(name);
}

void ZV_MxFunction::SetFpdmFphm(std::string code, std::string number) {
  fpdm = std::move(code);
  fphm = std::move(number);
}

int64_t ZV_MxFunction::SetResult(int64_t code) {
  ErrorCode = code;
  const char* text = code ? MxMessageText(code) : nullptr;
  ErrorMsg = text ? text : "";
  return code;
}

namespace {

// The body length at 6-13 as the device writes it, read like "%8x" (an unsigned 32-bit value)
// from the characters the text has there.
uint32_t ReadBodyLength(RecordReader& reader) {
  char field[9] = {};
  const size_t available = reader.TextLengthUpTo(14);
  if (available > 6) std::memcpy(field, reader.Text() + 6, available - 6);
  unsigned int length = 0;
  if (std::sscanf(field, "%8x", &length) != 1) return 0;
  return length;
}

constexpr const char kTonne[] = "吨";
constexpr const char kSaturatedQuantity[] = "7fffffffffffffff";

// A quantity read as the C conventions read a number: white space and one sign in front belong
// to it, so " +5" is 5. text becomes the decimal text CBigDecimal takes; false when the whole
// text (white space after it aside) is no such number, as "1e3" or "1,5".
bool ReadQuantity(const std::string& spsl, std::string& text, CBigDecimal& value) {
  text = spsl;
  Trim(text);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.erase(0, 1);
  return value.Parse(text);
}

// A quantity counts for the refined-oil totals when it is a number other than zero; 0.5 counts.
bool IsCountedQuantity(const CBigDecimal& value) {
  CBigDecimal zero;
  return zero.Parse("0") && CBigDecimal::Compare(value, zero) != 0;
}

bool HasWidth(const std::string& digits, int width) {
  return width > 0 && digits.size() == static_cast<size_t>(width);
}

void AddByKind(TaxRateTotal& total, double amount, double tax, int kind) {
  switch (kind) {
    case 0: total.PositiveAmount += amount; total.PositiveTax += tax; break;
    case 3: total.VoidedPositiveAmount += amount; total.VoidedPositiveTax += tax; break;
    case 1: total.NegativeAmount += amount; total.NegativeTax += tax; break;
    case 4: total.VoidedNegativeAmount += amount; total.VoidedNegativeTax += tax; break;
    default: break;
  }
}

}  // namespace

int64_t ZV_MxFunction::ReadRecordHeader(RecordReader& reader, RecordHeaderSlots& slots) {
  if (CodeDigits <= 0) return SetResult(kMxNoCodeDigits);
  if (NumberDigits <= 0) return SetResult(kMxNoNumberDigits);
  if (reader.TextLengthUpTo(4) < 4) return SetResult(kMxRecordLength);
  StatusByte = static_cast<uint8_t>(HexToUInt64(reader.Text() + 4, 2));
  KplxValue = StatusByte & 0x7F;
  uint32_t bodyLength = ReadBodyLength(reader);
  RecordLength = static_cast<int>(bodyLength);
  uint64_t recordEnd = 14 + 2 * static_cast<uint64_t>(bodyLength);
  if (reader.TextLengthUpTo(static_cast<size_t>(recordEnd)) < recordEnd) return SetResult(kMxRecordLength);
  reader.SetLimit(static_cast<size_t>(recordEnd));
  reader.Skip(14);

  const bool red = IsRedKind(KplxValue);
  reader.DigitsInto(8, kprq);
  Take(reader, slots.Amount22, reader.Amount(red));
  Take(reader, slots.Amount34, reader.Amount(red));
  reader.FixedTextInto(12, swjgdm);
  reader.FixedTextInto(20, slots.Text70);
  reader.FixedTextInto(20, slots.Text110);
  reader.FixedTextInto(20, slots.Text150);
  reader.Skip(2);  // kind byte: the status byte is the one that counts
  reader.DigitsInto(6, kpsj);
  std::string voidDate = reader.Digits(8);
  if (IsZeroText(voidDate)) voidDate.clear();
  Take(reader, zfrq, voidDate);
  reader.Skip(6);
  reader.FixedTextInto(20, zfr);
  reader.Skip(2 + 4);  // "00", "0001"
  reader.DigitsInto(12, sksbbh);
  Take(reader, ykfsje, reader.Amount(false));
  int32_t qmzLength = reader.Hex(4);
  int32_t oilMarker = reader.Hex(4);
  if (!reader.Failed()) {
    QmzLength = qmzLength;
    slots.OilMarker = oilMarker;
  }
  reader.DigitsInto(CodeDigits, fpdm);
  reader.DigitsInto(NumberDigits, fphm);
  if (KplxValue != 2) ReadReversedInvoice(reader);
  return reader.Failed() ? SetResult(kMxRecordLength) : 0;
}

void ZV_MxFunction::ReadReversedInvoice(RecordReader& reader) {
  std::string code = reader.Digits(CodeDigits);
  std::string number = reader.Digits(NumberDigits);
  if (reader.Failed()) return;
  if (IsZeroText(code)) {
    code.clear();
    number.clear();
  }
  yfpdm = std::move(code);
  yfphm = std::move(number);
}

int64_t ZV_MxFunction::FinishRecord(RecordReader& reader, bool storeQmz) {
  if (reader.Failed()) return SetResult(kMxRecordLength);
  size_t consumed = reader.Position();
  size_t recordEnd = reader.Limit();
  if (QmzLength >= 0 && consumed + static_cast<size_t>(QmzLength) == recordEnd) {
    if (storeQmz) {
      reader.DigitsInto(static_cast<size_t>(QmzLength), qmz);
      Trim(qmz);
    } else {
      reader.Skip(static_cast<size_t>(QmzLength));
    }
  } else if (consumed != recordEnd) {
    return SetResult(kMxRecordLength);
  }
  RecordLength = static_cast<int>(recordEnd);
  return SetResult(0);
}

void ZV_MxFunction::WriteRecordHeader(RecordWriter& writer, const RecordHeaderSlots& slots,
                                      const std::string& oilMarker) {
  // The device record has a kind byte only for kinds 0 and 1; any other kind would move every
  // later field two characters, so such an issuing is refused.
  if (KplxValue != 0 && KplxValue != 1) return writer.Refuse(kMxRecordFieldRefused);
  writer.Raw(kprq);
  writer.Amount(slots.Amount22);
  writer.Amount(slots.Amount34);
  writer.FixedText(swjgdm, 12);
  writer.FixedText(slots.Text70, 20);
  writer.FixedText(slots.Text110, 20);
  writer.FixedText(slots.Text150, 20);
  writer.Raw(KplxValue == 1 ? "01" : "00");
  writer.Raw(kpsj);
  writer.Raw("00000000000000");  // void date and time: none at issuing
  writer.FixedText(zfr, 20);
  writer.Raw("00");
  writer.Raw("0001");
  writer.Raw(sksbbh);
  writer.Amount(ykfsje);
  writer.Raw("0768");
  writer.Raw(oilMarker);
  writer.Raw(fpdm);
  writer.Raw(fphm);
  if (KplxValue == 1) {
    writer.Raw(yfpdm);
    writer.Raw(yfphm);
  } else {
    writer.Raw(std::string(std::max(CodeDigits, 0) + std::max(NumberDigits, 0), '0'));
  }
}

int64_t ZV_MxFunction::CheckCodeWidths() const {
  if (!HasWidth(fpdm, CodeDigits) || !HasWidth(fphm, NumberDigits)) return kMxRecordFieldRefused;
  if (KplxValue == 1 && (!HasWidth(yfpdm, CodeDigits) || !HasWidth(yfphm, NumberDigits)))
    return kMxRecordFieldRefused;
  return 0;
}

RecordHeaderSlots ZV_MxFunction::PartyHeaderSlots() const {
  RecordHeaderSlots slots;
  slots.Amount22 = hjje;
  slots.Amount34 = hjse;
  slots.Text70 = xhdwsbh;
  slots.Text110 = ghdwsbh;
  slots.Text150 = xhdwsbh;
  return slots;
}

int64_t ZV_MxFunction::ReadPartyHeader(RecordReader& reader, RecordHeaderSlots& slots) {
  if (int64_t code = ReadRecordHeader(reader, slots)) return code;
  hjje = slots.Amount22;
  hjse = slots.Amount34;
  xhdwsbh = slots.Text70;
  ghdwsbh = slots.Text110;
  if (IsZeroText(ghdwsbh)) ghdwsbh.clear();
  return 0;
}

int64_t ZV_MxFunction::CheckIssueWidths() const {
  if (!HasWidth(kprq, 8) || !HasWidth(kpsj, 6) || !HasWidth(sksbbh, 12))
    return kMxRecordFieldRefused;
  return CheckCodeWidths();
}

int64_t ZV_MxFunction::BuildStoredRecord(std::string& out, int64_t code,
                                         const RecordBodyForm& form) {
  std::string body;
  if (!code) code = form.Write(body);
  if (!code) code = TakeStoredForm(body, form);
  if (!code) code = form.Write(body);
  if (code) {
    out.clear();
    return SetResult(code);
  }
  out = std::move(body);
  return SetResult(0);
}

// The signature made at issuing is verified later against the text rebuilt from the stored
// record, so the codec takes its fields back from the record it has just written: trimmed
// texts, amounts at their stored precision, the sign the kind gives. A record that its own
// reader cannot read back has a field the request could not fill; it never reaches the device.
int64_t ZV_MxFunction::TakeStoredForm(const std::string& body, const RecordBodyForm& form) {
  char lead[16];
  std::snprintf(lead, sizeof lead, "0000%02x%08x", static_cast<unsigned>(KplxValue & 0x7f),
                static_cast<unsigned>((body.size() + form.TrailerChars) / 2));
  const std::string record = lead + body + std::string(form.TrailerChars, '0');
  // jym is kept too: the VAT reader derives it from the zero skm of this record.
  const std::string keptSkm = skm, keptJym = jym, keptQmz = qmz;
  const std::string keptYfpdm = yfpdm, keptYfphm = yfphm, keptBuyer = ghdwsbh;
  const uint8_t keptStatus = StatusByte;
  const int keptLength = RecordLength;

  RecordReader reader(record.c_str());
  int64_t code = form.Read(reader);
  if (!code) code = FinishRecord(reader, false);

  // A red invoice's reversed code and number are stored digit for digit; the reader blanks
  // an all-zero code, which the signed text mirrors, but the record must keep its digits.
  if (KplxValue == 1) {
    yfpdm = keptYfpdm;
    yfphm = keptYfphm;
  }
  // A buyer without a tax number signs as zeros either way; the device keeps receiving the
  // zeros the caller sent.
  if (form.KeepsBuyerTaxNumber && ghdwsbh.empty()) ghdwsbh = keptBuyer;
  skm = keptSkm;
  jym = keptJym;
  qmz = keptQmz;
  StatusByte = keptStatus;
  RecordLength = keptLength;
  return code;
}

int64_t ZV_MxFunction::ReadWholeRecord(const char* record, const RecordBodyForm& form) {
  RecordReader reader(record);
  int64_t code = form.Read(reader);
  if (!code) code = FinishRecord(reader, true);
  return SetResult(code);
}

void ZV_MxFunction::PrepareScratch(ZV_MxFunction& scratch) const {
  scratch.CodeDigits = CodeDigits;
  scratch.NumberDigits = NumberDigits;
}

void ZV_MxFunction::TakeRecordState(const ZV_MxFunction& scratch) {
  StatusByte = scratch.StatusByte;
  KplxValue = scratch.KplxValue;
  RecordLength = scratch.RecordLength;
}

void ZV_MxFunction::WriteOilBlock(RecordWriter& writer) {
  writer.Byte(static_cast<int64_t>(OilTotals.size()), kMxRecordFieldRefused);
  writer.Raw(KplxValue == 0 ? "01" : "00");
  for (const TextPair& entry : OilTotals) {
    writer.FixedText(entry.first, 24);
    // A quantity beyond the 64-bit range converts to the saturated value, which would still
    // fit the 16 characters: refuse it rather than send a quantity nobody gave.
    if (AmountToHex(entry.second, 5, 16) == kSaturatedQuantity)
      writer.Refuse(kMxRecordFieldRefused);
    writer.Amount(entry.second, 5, 16);
  }
}

void ZV_MxFunction::AddGroupHead(XmlAppender& doc, const std::string& shownFpdm) {
  AddWithNumber(doc, "group", "xh", Xh);
  doc.EnterElement();
  AddText(doc, "fpdm", shownFpdm);
  AddText(doc, "fphm", fphm);
  AddText(doc, "fpzt", std::to_string(StatusByte & 0x7f));
  AddText(doc, "ptlx", ptlx);
  AddText(doc, "ptxh", ptxh);
}

void ZV_MxFunction::AddGroupClosing(XmlAppender& doc) {
  AddText(doc, "tzdbh", tzdbh);
  AddText(doc, "yfpdm", Number12To10(yfpdm));
  AddText(doc, "yfphm", yfphm);
  AddText(doc, "zfrq", zfrq);
  AddText(doc, "zfr", zfr);
  AddText(doc, "qmcs", qmcs);
  AddText(doc, "qmz", qmz);
  AddText(doc, "ykfsje", ykfsje);
}

int64_t ZV_MxFunction::FinishGroup(XmlAppender& doc) {
  doc.LeaveElement();
  return SetResult(0);
}

void ZV_MxFunction::AppendReversedInvoice(std::string& out) {
  std::string reversed = yfpdm;
  if (!IsZeroText(reversed)) {
    out += Number12To10(yfpdm);
    out += yfphm;
  }
}

// The quantity counts by its value, so 0.5 of a unit is not lost from the totals. A text that
// atoi counts is a quantity the invoice carries: one that cannot be read exactly is refused,
// never left out of the totals, which would issue the invoice without its refined-oil block.
int64_t ZV_MxFunction::AddOilLine(const InvoiceItem& line) {
  std::string quantity;
  CBigDecimal value;
  if (!ReadQuantity(line.spsl, quantity, value))
    return CrtAtoi(line.spsl.c_str()) != 0 ? SetResult(kMxOilQuantity) : 0;
  if (!IsCountedQuantity(value)) return 0;
  std::string litres = quantity;
  if (line.dw == kTonne) {
    if (int64_t code = ConvertOilQuantity(line.spbm, quantity, litres)) return code;
  }
  return AddOilTotal(line.spbm, litres);
}

int64_t ZV_MxFunction::CheckBlankout(const std::string& amount, const std::string& lastDeclareDate) {
  if (CrtAtof(amount.c_str()) != CrtAtof(hjje.c_str())) return SetResult(kMxVoidAmount);
  if (zfrq.size() != 8) return SetResult(kMxVoidDate);
  if (kprq.size() != 8) return SetResult(kMxIssueDate);
  if (zfrq.compare(0, 6, kprq, 0, 6) != 0) return SetResult(kMxVoidCrossMonth);
  if (!IsZeroText(ykfsje)) return SetResult(kMxVoidRedIssued);
  // std::string compares bytes as unsigned values, a prefix before the longer text.
  int order = kprq.compare(lastDeclareDate);
  if (order < 0) return SetResult(kMxVoidDeclared);
  if (order == 0) {
    std::string declareTime = LastDeclareTime.size() > 8 ? LastDeclareTime.substr(8) : "";
    if (kpsj.compare(declareTime) < 0) return SetResult(kMxVoidDeclared);
  }
  return SetResult(0);
}

int64_t ZV_MxFunction::BuildBlankoutData(std::string& out) {
  std::string amount = IsBlankVoid ? "0" : (fplxdm == "005" ? jshj : hjje);
  out = zfrq + AmountToHex(amount, 2, 12) + TextToHexPadded(zfr, 20) + fpdm + fphm;
  return SetResult(0);
}

void ZV_MxFunction::AddTaxRateTotal(const std::string& rate, const std::string& amount,
                                    const std::string& tax, int kind) {
  std::string key = CrtFormatG(CrtAtof(rate.c_str()) * 100) + "%";
  double amountValue = CrtAtof(amount.c_str());
  double taxValue = CrtAtof(tax.c_str());
  bool matched = false;
  for (TaxRateTotal& total : TaxRateTotals) {
    if (total.RateText != key) continue;
    AddByKind(total, amountValue, taxValue, kind);
    matched = true;
  }
  if (matched) return;
  TaxRateTotal total;
  total.RateText = key;
  AddByKind(total, amountValue, taxValue, kind);
  TaxRateTotals.push_back(total);
}

int64_t ZV_MxFunction::AddOilTotal(const std::string& goodsCode, const std::string& litres) {
  CBigDecimal quantity;
  if (!quantity.Parse(litres)) return SetResult(kMxOilQuantity);
  for (TextPair& total : OilTotals) {
    if (total.first != goodsCode) continue;
    CBigDecimal before, sum;
    if (!before.Parse(total.second) || !before.Add(sum, quantity)) return SetResult(kMxOilQuantity);
    sum.ToString(total.second);
    return 0;
  }
  OilTotals.emplace_back(goodsCode, litres);
  return 0;
}

}  // namespace zv
