#include "codecs/mx_escfp.h"

#include <iterator>

#include "codecs/mx_messages.h"
#include "codecs/mx_record.h"
#include "util/text/convert.h"
#include "util/text/crt.h"
#include "util/xml/xml_document.h"

namespace zv {
namespace {

using E = ZV_MxEscfp;
using Text = std::string ZV_MxEscfp::*;

constexpr size_t kVinBytes = 40;          // clsbh, fixed width at the start of the body
constexpr size_t kSkmChars = 20;          // behind one filler byte the record keeps unread

struct Element {
  const char* name;
  Text field;
};

// The request's invoice fields after fpdm, fphm and kplx, in the order they are looked up.
// cjhj, the vehicle price, is kept in the shared total hjje that the void checks read.
const Element kRequestElements[] = {
    {"ptlx", &E::ptlx},         {"ptxh", &E::ptxh},
    {"gfmc", &E::gfmc},         {"gfdm", &E::gfdm},
    {"gfdz", &E::gfdz},         {"gfdh", &E::gfdh},
    {"kpflx", &E::kpflx},       {"xfmc", &E::xfmc},
    {"xfdm", &E::xfdm},         {"xfdz", &E::xfdz},
    {"xfdh", &E::xfdh},         {"cpzh", &E::cpzh},
    {"djzh", &E::djzh},         {"cllx", &E::cllx},
    {"clsbh", &E::clsbh},       {"cpxh", &E::cpxh},
    {"zrdclglsmc", &E::zrdclglsmc}, {"jypmdwmc", &E::jypmdwmc},
    {"jypmdwdz", &E::jypmdwdz}, {"jypmdwsbh", &E::jypmdwsbh},
    {"jypmdwyhzh", &E::jypmdwyhzh}, {"jypmdwdh", &E::jypmdwdh},
    {"escscmc", &E::escscmc},   {"escscsbh", &E::escscsbh},
    {"escscdz", &E::escscdz},   {"escscyhzh", &E::escscyhzh},
    {"escscdh", &E::escscdh},   {"cjhj", &E::hjje},
    {"hjse", &E::hjse},         {"kpr", &E::kpr},
    {"bz", &E::bz},             {"cgswspzhm", &E::cgswspzhm},
    {"kpbs", &E::kpbs},         {"zzsbz", &E::zzsbz},
    {"ykfpdm", &E::ykfpdm},     {"ykfphm", &E::ykfphm},
    {"ykpxse", &E::ykpxse},     {"ykpsl", &E::ykpsl},
    {"ykpse", &E::ykpse},       {"kjwspzbs", &E::kjwspzbs},
    {"zzswspzhm", &E::zzswspzhm}, {"wspzxse", &E::wspzxse},
    {"wspzsl", &E::wspzsl},     {"wspzse", &E::wspzse},
    {"bmbbbh", &E::bmbbbh},     {"spbm", &E::spbm},
    {"zxbm", &E::zxbm},         {"yhzcbs", &E::yhzcbs},
    {"slbs", &E::slbs},         {"zzstsgl", &E::zzstsgl},
    {"yfpdm", &E::yfpdm},       {"yfphm", &E::yfphm},
    {"qmcs", &E::qmcs},
};

// The 58 length-prefixed texts of the body, after clsbh.
const LengthTextRow<ZV_MxEscfp> kLengthTexts[] = {
    &E::gfmc,      &E::gfdm,     &E::gfdz,      &E::gfdh,       &E::kpflx,      &E::xfmc,
    &E::xfdm,      &E::xfdz,     &E::xfdh,      &E::cpzh,       &E::djzh,       &E::cllx,
    &E::cpxh,      &E::zrdclglsmc, &E::jypmdwmc, &E::jypmdwdz,  &E::jypmdwsbh,  &E::jypmdwyhzh,
    &E::jypmdwdh,  &E::escscmc,  &E::escscsbh,  &E::escscdz,    &E::escscyhzh,  &E::escscdh,
    &E::kpr,       &E::bz,       &E::swjgmc,    &E::cgswspzhm,  &E::kpbs,       &E::zzsbz,
    &E::ykfpdm,    &E::ykfphm,   &E::ykpxse,    &E::ykpsl,      &E::ykpse,      &E::kjwspzbs,
    &E::zzswspzhm, &E::wspzxse,  &E::wspzsl,    &E::wspzse,     kEmptyText,     kEmptyText,
    &E::bmbbbh,    &E::spbm,     &E::zxbm,      &E::yhzcbs,     &E::slbs,       &E::zzstsgl,
    &E::ptlx,      &E::ptxh,     kEmptyText,    kEmptyText,     kEmptyText,     kEmptyText,
    kEmptyText,    kEmptyText,   kEmptyText,    kEmptyText,
};
static_assert(std::size(kLengthTexts) == 58, "the body carries 58 length-prefixed texts");

// The parties and the vehicle as they are signed, between sksbbh and the price.
const Text kSignedTexts[] = {
    &E::gfmc,     &E::gfdm,      &E::gfdz,     &E::gfdh,      &E::xfmc,     &E::xfdm,
    &E::xfdz,     &E::xfdh,      &E::cpzh,     &E::djzh,      &E::cllx,     &E::clsbh,
    &E::cpxh,     &E::zrdclglsmc, &E::jypmdwmc, &E::jypmdwdz, &E::jypmdwsbh, &E::jypmdwyhzh,
    &E::jypmdwdh, &E::escscmc,   &E::escscsbh, &E::escscdz,   &E::escscyhzh, &E::escscdh,
};

// The query group after fpdm, fphm, fpzt, ptlx, ptxh and scbz. The market's address comes
// before its tax number here, unlike in the request.
const Element kGroupElements[] = {
    {"kprq", &E::kprq},           {"kpsj", &E::kpsj},
    {"sksbbh", &E::sksbbh},       {"skm", &E::skm},
    {"gfmc", &E::gfmc},           {"gfdm", &E::gfdm},
    {"gfdz", &E::gfdz},           {"gfdh", &E::gfdh},
    {"kpflx", &E::kpflx},         {"xfmc", &E::xfmc},
    {"xfdm", &E::xfdm},           {"xfdz", &E::xfdz},
    {"xfdh", &E::xfdh},           {"cpzh", &E::cpzh},
    {"djzh", &E::djzh},           {"cllx", &E::cllx},
    {"clsbh", &E::clsbh},         {"cpxh", &E::cpxh},
    {"zrdclglsmc", &E::zrdclglsmc}, {"jypmdwmc", &E::jypmdwmc},
    {"jypmdwdz", &E::jypmdwdz},   {"jypmdwsbh", &E::jypmdwsbh},
    {"jypmdwyhzh", &E::jypmdwyhzh}, {"jypmdwdh", &E::jypmdwdh},
    {"escscmc", &E::escscmc},     {"escscdz", &E::escscdz},
    {"escscsbh", &E::escscsbh},   {"escscyhzh", &E::escscyhzh},
    {"escscdh", &E::escscdh},     {"cjhj", &E::hjje},
    {"hjse", &E::hjse},           {"kpr", &E::kpr},
    {"bz", &E::bz},               {"cgswspzhm", &E::cgswspzhm},
    {"kpbs", &E::kpbs},           {"zzsbz", &E::zzsbz},
    {"ykfpdm", &E::ykfpdm},       {"ykfphm", &E::ykfphm},
    {"ykpxse", &E::ykpxse},       {"ykpsl", &E::ykpsl},
    {"ykpse", &E::ykpse},         {"kjwspzbs", &E::kjwspzbs},
    {"zzswspzhm", &E::zzswspzhm}, {"wspzxse", &E::wspzxse},
    {"wspzsl", &E::wspzsl},       {"wspzse", &E::wspzse},
    {"bmbbbh", &E::bmbbbh},       {"spbm", &E::spbm},
    {"zxbm", &E::zxbm},           {"yhzcbs", &E::yhzcbs},
    {"slbs", &E::slbs},           {"zzstsgl", &E::zzstsgl},
    {"yfpdm", &E::yfpdm},         {"yfphm", &E::yfphm},
    {"zfrq", &E::zfrq},           {"zfr", &E::zfr},
    {"qmcs", &E::qmcs},           {"qmz", &E::qmz},
    {"ykfsje", &E::ykfsje},
};

}  // namespace

ZV_MxEscfp::ZV_MxEscfp() { fplxdm = GetFplxdm(); }

ZV_MxEscfp::~ZV_MxEscfp() { ResetRecord(); }

void ZV_MxEscfp::ResetRecord() {
  RecordLength = 0;
  Xh = 0;
}

// ---- request

int64_t ZV_MxEscfp::ParseInputXml(XmlDocument& doc) {
  SetResult(0);
  ReadText(doc, "fpdm", fpdm);
  ReadText(doc, "fphm", fphm);
  ReadText(doc, "kplx", kplx);
  KplxValue = CrtAtoi(kplx.c_str());
  for (const Element& e : kRequestElements) ReadText(doc, e.name, this->*(e.field));
  // The issuer's tax number, which issuing checks against the device, is that of the firm
  // that issues: the dealer or auction firm (1, 2) or the used-car market (3).
  const int issuer = CrtAtoi(kpflx.c_str());
  if (issuer == 1 || issuer == 2) xhdwsbh = jypmdwsbh;
  if (issuer == 3) xhdwsbh = escscsbh;
  return 0;
}

int64_t ZV_MxEscfp::ParseInvoiceXml(XmlDocument&) { return SetResult(0); }

// Used-car invoices carry no tax rates: there is nothing to total, and nothing is read.
int64_t ZV_MxEscfp::CountTaxRates(const char*) { return SetResult(0); }

// ---- device record

// The stored form also cuts the vehicle number to its field.
int64_t ZV_MxEscfp::BuildDeviceInvoice(std::string& out) {
  return BuildStoredRecord(out, CheckIssueWidths(), BodyForm());
}

RecordBodyForm ZV_MxEscfp::BodyForm() {
  return {[this](std::string& out) { return WriteRecord(out); },
          [this](RecordReader& reader) { return ReadRecordBody(reader); }, 2 + kSkmChars, false};
}

int64_t ZV_MxEscfp::WriteRecord(std::string& out) {
  out.clear();
  RecordWriter writer(out);
  RecordHeaderSlots slots;
  slots.Amount22 = hjje;
  slots.Amount34 = hjse;
  slots.Text70 = xfdm;
  slots.Text110 = gfdm;
  slots.Text150 = xhdwsbh;
  WriteRecordHeader(writer, slots, "0000");
  writer.FixedText(clsbh, static_cast<int>(kVinBytes));
  WriteLengthTexts(writer, *this, kLengthTexts);
  return writer.Error();
}

int64_t ZV_MxEscfp::ParseDeviceInvoice(const char* record) {
  return ReadWholeRecord(record, BodyForm());
}

int64_t ZV_MxEscfp::ReadRecordBody(RecordReader& reader) {
  RecordHeaderSlots slots;
  if (int64_t code = ReadRecordHeader(reader, slots)) return code;
  // The seller's and buyer's codes at 70 and 110 are read from the body instead.
  hjje = slots.Amount22;
  hjse = slots.Amount34;
  xhdwsbh = slots.Text150;
  if (KplxValue == 2) return 0;  // a voided blank paper ends with fphm

  reader.FixedTextInto(kVinBytes, clsbh);
  if (reader.Failed()) return kMxRecordLength;
  if (!ReadLengthTexts(reader, *this, kLengthTexts)) return kMxRecordLength;
  reader.Skip(2);  // the device's filler byte before skm
  reader.DigitsInto(kSkmChars, skm);
  if (reader.Failed()) return kMxRecordLength;
  return 0;
}

// ---- signed text and query group

int64_t ZV_MxEscfp::BuildSignData(std::string& out) {
  out = Number12To10(fpdm);
  for (const std::string* text : {&fphm, &kprq, &skm, &sksbbh}) out += *text;
  for (Text text : kSignedTexts) out += this->*text;
  out += FormatDecimals(hjje, 2);
  out += kpr;
  out += bz;
  AppendReversedInvoice(out);
  out += (KplxValue == 0 || KplxValue == 1) ? "N" : "Y";
  return SetResult(0);
}

int64_t ZV_MxEscfp::BuildGroupXml(std::string& out) {
  if (Xh == 0) return SetResult(kMxNoSequence);
  XmlAppender doc(out);
  AddGroupHead(doc, fpdm);
  AddText(doc, "scbz", std::to_string(StatusByte >> 7));
  for (const Element& e : kGroupElements) AddText(doc, e.name, this->*(e.field));
  return FinishGroup(doc);
}

}  // namespace zv
