#include "codecs/mx_jdcfp.h"

#include <iterator>

#include "codecs/mx_messages.h"
#include "codecs/mx_record.h"
#include "util/text/convert.h"
#include "util/text/crt.h"
#include "util/xml/xml_document.h"

namespace zv {
namespace {

using J = ZV_MxJdcfp;

constexpr size_t kSkmChars = 190;  // the device's tax-control code, right after the body
// Body offsets: buyer's tax number (22 bytes), jshj again (5 bytes), zzsse (5), zzssl (1),
// cjhm (23), then the length-prefixed texts.
constexpr int kBuyerTaxNumberBytes = 22;
constexpr size_t kBodyAmountChars = 10;
constexpr size_t kRateChars = 2;
constexpr int kVinBytes = 23;

// The 40 length-prefixed texts of the body. The seller's name stands there twice; the reader
// takes the first.
const LengthTextRow<ZV_MxJdcfp> kLengthTexts[] = {
    &J::ghdwmc,  &J::scqymc,
    &J::cllx,    &J::cpxh,
    &J::cd,      &J::hgzh,
    &J::jkzmsh,  &J::sjdh,
    &J::fdjhm,   &J::xhdwmc,
    &J::dh,      &J::zh,
    &J::dz,      &J::khyh,
    {&J::xhdwmc, TextRole::kWriteOnly}, &J::swjgmc,
    &J::dw,      &J::xcrs,
    &J::bz,      &J::kpr,
    &J::sfzhm,   &J::wspzhm,
    kEmptyText,  kEmptyText,
    &J::bmbbbh,  &J::spbm,
    &J::zxbm,    &J::yhzcbs,
    &J::slbs,    &J::zzstsgl,
    &J::ptlx,    &J::ptxh,
    kEmptyText,  kEmptyText,
    kEmptyText,  kEmptyText,
    kEmptyText,  kEmptyText,
    kEmptyText,  kEmptyText,
};
static_assert(std::size(kLengthTexts) == 40, "the body carries 40 texts after its fixed part");

struct NamedField {
  const char* name;
  std::string J::*field;
};

// The issuing request's elements in the order they are looked up.
const NamedField kRequestElements[] = {
    {"fpdm", &J::fpdm},     {"fphm", &J::fphm},       {"kplx", &J::kplx},
    {"ptlx", &J::ptlx},     {"ptxh", &J::ptxh},       {"ghfmc", &J::ghdwmc},
    {"sfzhm", &J::sfzhm},   {"ghfsbh", &J::ghdwsbh},  {"scqymc", &J::scqymc},
    {"cllx", &J::cllx},     {"cpxh", &J::cpxh},       {"cd", &J::cd},
    {"hgzh", &J::hgzh},     {"jkzmsh", &J::jkzmsh},   {"sjdh", &J::sjdh},
    {"fdjhm", &J::fdjhm},   {"cjhm", &J::cjhm},       {"jshj", &J::jshj},
    {"xhdwmc", &J::xhdwmc}, {"nsrsbh", &J::xhdwsbh},  {"dh", &J::dh},
    {"zh", &J::zh},         {"dz", &J::dz},           {"khyh", &J::khyh},
    {"zzssl", &J::zzssl},   {"zzsse", &J::zzsse},     {"bhsj", &J::hjje},
    {"wspzhm", &J::wspzhm}, {"dw", &J::dw},           {"xcrs", &J::xcrs},
    {"bmbbbh", &J::bmbbbh}, {"spbm", &J::spbm},       {"zxbm", &J::zxbm},
    {"yhzcbs", &J::yhzcbs}, {"slbs", &J::slbs},       {"zzstsgl", &J::zzstsgl},
    {"bz", &J::bz},         {"kpr", &J::kpr},         {"yfpdm", &J::yfpdm},
    {"yfphm", &J::yfphm},   {"qmcs", &J::qmcs},
};

// The query group's elements after scbz. The request's sjdh is shown as sjdm: callers read
// the query under that name.
const NamedField kGroupElements[] = {
    {"kprq", &J::kprq},       {"kpsj", &J::kpsj},     {"skm", &J::skm},
    {"ghfmc", &J::ghdwmc},    {"sfzhm", &J::sfzhm},   {"ghfsbh", &J::ghdwsbh},
    {"scqymc", &J::scqymc},   {"cllx", &J::cllx},     {"cpxh", &J::cpxh},
    {"cd", &J::cd},           {"hgzh", &J::hgzh},     {"jkzmsh", &J::jkzmsh},
    {"sjdm", &J::sjdh},       {"fdjhm", &J::fdjhm},   {"cjhm", &J::cjhm},
    {"jshj", &J::jshj},       {"xhdwmc", &J::xhdwmc}, {"nsrsbh", &J::xhdwsbh},
    {"dh", &J::dh},           {"zh", &J::zh},         {"dz", &J::dz},
    {"khyh", &J::khyh},       {"zzssl", &J::zzssl},   {"zzsse", &J::zzsse},
    {"swjgdm", &J::swjgdm},   {"swjgmc", &J::swjgmc}, {"bhsj", &J::hjje},
    {"wspzhm", &J::wspzhm},   {"dw", &J::dw},         {"xcrs", &J::xcrs},
    {"bmbbbh", &J::bmbbbh},   {"spbm", &J::spbm},     {"zxbm", &J::zxbm},
    {"yhzcbs", &J::yhzcbs},   {"slbs", &J::slbs},     {"zzstsgl", &J::zzstsgl},
    {"bz", &J::bz},           {"kpr", &J::kpr},       {"yfpdm", &J::yfpdm},
    {"yfphm", &J::yfphm},     {"zfrq", &J::zfrq},     {"zfr", &J::zfr},
    {"qmcs", &J::qmcs},       {"qmz", &J::qmz},       {"ykfsje", &J::ykfsje},
};

}  // namespace

ZV_MxJdcfp::ZV_MxJdcfp() { fplxdm = GetFplxdm(); }

ZV_MxJdcfp::~ZV_MxJdcfp() = default;

// ---- request

int64_t ZV_MxJdcfp::ParseInputXml(XmlDocument& doc) {
  SetResult(0);
  for (const NamedField& e : kRequestElements) {
    if (doc.FindNextElement(e.name)) this->*(e.field) = doc.GetElementText();
  }
  KplxValue = CrtAtoi(kplx.c_str());
  return 0;
}

int64_t ZV_MxJdcfp::ParseInvoiceXml(XmlDocument&) { return SetResult(0); }

int64_t ZV_MxJdcfp::CheckInvoice() { return SetResult(0); }

void ZV_MxJdcfp::ResetRecord() {
  RecordLength = 0;
  Xh = 0;
}

// ---- device record

// The stored form also holds the fixed texts at their width.
int64_t ZV_MxJdcfp::BuildDeviceInvoice(std::string& out) {
  return BuildStoredRecord(out, CheckIssueWidths(), BodyForm());
}

RecordBodyForm ZV_MxJdcfp::BodyForm() {
  return {[this](std::string& out) { return WriteRecord(out); },
          [this](RecordReader& reader) { return ReadRecordBody(reader); }, kSkmChars, false};
}

int64_t ZV_MxJdcfp::WriteRecord(std::string& out) {
  out.clear();
  RecordWriter writer(out);
  RecordHeaderSlots slots;
  slots.Amount22 = jshj;
  slots.Amount34 = hjje;
  slots.Text70 = xhdwsbh;
  slots.Text110 = xhdwsbh;
  slots.Text150 = xhdwsbh;
  WriteRecordHeader(writer, slots, "0000");
  writer.FixedText(ghdwsbh, kBuyerTaxNumberBytes);
  writer.Amount(jshj, 2, kBodyAmountChars);
  writer.Amount(zzsse, 2, kBodyAmountChars);
  writer.Amount(zzssl, 2, kRateChars);
  writer.FixedText(cjhm, kVinBytes);
  WriteLengthTexts(writer, *this, kLengthTexts);
  return writer.Error();
}

int64_t ZV_MxJdcfp::ParseDeviceInvoice(const char* record) {
  return ReadWholeRecord(record, BodyForm());
}

int64_t ZV_MxJdcfp::ReadRecordBody(RecordReader& reader) {
  RecordHeaderSlots slots;
  if (int64_t code = ReadRecordHeader(reader, slots)) return code;
  jshj = slots.Amount22;
  hjje = slots.Amount34;
  xhdwsbh = slots.Text70;
  if (KplxValue == 2) return 0;  // a voided blank paper ends with fphm

  const bool red = IsRedKind(KplxValue);
  reader.FixedTextInto(kBuyerTaxNumberBytes, ghdwsbh);
  reader.Skip(kBodyAmountChars);  // jshj again: the header's is the one read
  Take(reader, zzsse, reader.Amount(red, 2, kBodyAmountChars));
  Take(reader, zzssl, reader.Amount(false, 2, kRateChars));
  reader.FixedTextInto(kVinBytes, cjhm);
  if (!ReadLengthTexts(reader, *this, kLengthTexts)) return kMxRecordLength;
  reader.DigitsInto(kSkmChars, skm);
  if (reader.Failed()) return kMxRecordLength;
  return 0;
}

// Reads the header into a codec of its own, so that counting a record changes only the
// fields that the count itself needs: the kind, the price, the rate and the tax.
int64_t ZV_MxJdcfp::CountTaxRates(const char* record) {
  ZV_MxJdcfp scratch;
  PrepareScratch(scratch);
  RecordReader reader(record);
  RecordHeaderSlots slots;
  int64_t code = scratch.ReadRecordHeader(reader, slots);
  TakeRecordState(scratch);
  if (code) return SetResult(code);
  hjje = slots.Amount34;
  const bool counted = KplxValue != 2;  // a voided blank paper has no amounts
  if (counted) ReadRateAndSkipBody(reader);
  code = scratch.FinishRecord(reader, false);
  RecordLength = scratch.RecordLength;
  // Only a record that reads whole is counted: a broken one must not leave half a total.
  if (!code && counted) AddTaxRateTotal(zzssl, hjje, zzsse, KplxValue);
  return SetResult(code);
}

void ZV_MxJdcfp::ReadRateAndSkipBody(RecordReader& reader) {
  reader.Skip(2 * kBuyerTaxNumberBytes + kBodyAmountChars);
  Take(reader, zzsse, reader.Amount(IsRedKind(KplxValue), 2, kBodyAmountChars));
  Take(reader, zzssl, reader.Amount(false, 2, kRateChars));
  reader.Skip(2 * kVinBytes);
  SkipLengthTexts(reader, kLengthTexts);
  reader.Skip(kSkmChars);
}

// ---- signed text and query group

int64_t ZV_MxJdcfp::BuildSignData(std::string& out) {
  out = Number12To10(fpdm);
  for (const std::string* text : {&fphm, &kprq, &skm, &sksbbh, &ghdwmc, &sfzhm, &ghdwsbh, &cllx,
                                  &cpxh, &cd, &hgzh, &jkzmsh, &sjdh, &fdjhm, &cjhm})
    out += *text;
  out += FormatDecimals(jshj, 2);
  for (const std::string* text : {&xhdwmc, &xhdwsbh, &dh, &zh, &dz, &khyh}) out += *text;
  out += FormatDecimals(zzssl, 2);
  out += FormatDecimals(zzsse, 2);
  out += swjgmc;
  out += swjgdm;
  out += FormatDecimals(hjje, 2);
  for (const std::string* text : {&wspzhm, &dw, &xcrs, &kpr}) out += *text;
  AppendReversedInvoice(out);
  out += (KplxValue == 0 || KplxValue == 1) ? "N" : "Y";
  return SetResult(0);
}

int64_t ZV_MxJdcfp::BuildGroupXml(std::string& out) {
  if (Xh == 0) return SetResult(kMxNoSequence);
  XmlAppender doc(out);
  AddGroupHead(doc, fpdm);
  AddText(doc, "scbz", std::to_string(StatusByte >> 7));
  for (const NamedField& e : kGroupElements) AddText(doc, e.name, this->*(e.field));
  return FinishGroup(doc);
}

}  // namespace zv
