#include "codecs/mx_zzs.h"

#include <cstdint>
#include <iterator>

#include "codecs/mx_messages.h"
#include "codecs/mx_record.h"
#include "util/text/convert.h"
#include "util/text/crt.h"
#include "util/xml/xml_document.h"

namespace zv {
namespace {

constexpr const char kElectronicType[] = "026";
constexpr const char kNoBuyerTaxNumber[] = "000000000000000";
constexpr size_t kSkmChars = 112;             // the device's tax-control code after the item tables
// 17 is the line number plus the 16 texts of kRecordItemTexts, at two characters per length byte,
// so this constant has to change together with that table.
constexpr size_t kItemLineMinChars = 17 * 2;  // a goods or detail line: 17 length bytes at least

using F = ZV_MxFunction;
// The 34 length-prefixed texts after the fixed part. The seller's name stands there twice; the
// reader takes the first. tqm is empty but for electronic invoices, which draw it at issuing.
const LengthTextRow<ZV_MxZzs> kLengthTexts[] = {
    &F::tzdbh,    &F::kpjh,
    &F::tspz,     &F::ghdwmc,
    &F::ghdwdzdh, &F::ghdwyhzh,
    &F::xhdwmc,   &F::xhdwdzdh,
    &F::xhdwyhzh, kEmptyText,
    &F::zhsl,     {&F::jshj, TextRole::kUnsignedTotal},
    &F::zyspmc,   kEmptyText,
    {&F::xhdwmc, TextRole::kWriteOnly}, &F::swjgmc,
    &F::bz,       &F::kpr,
    &F::fhr,      &F::skr,
    &F::qdbz,     &F::ssyf,
    &F::bmbbbh,   &F::hsslbs,
    &F::ptlx,     &F::ptxh,
    &F::tqm,      kEmptyText,
    kEmptyText,   kEmptyText,
    kEmptyText,   kEmptyText,
    kEmptyText,   kEmptyText,
};
static_assert(std::size(kLengthTexts) == 34, "the record carries 34 texts after its fixed part");

using I = InvoiceItem;
// A goods or detail line in the record, after its line number.
const LengthTextRow<InvoiceItem> kRecordItemTexts[] = {
    &I::fphxz, &I::je, &I::sl,   &I::se,   &I::spmc, &I::spsm,   &I::ggxh, &I::dw,
    &I::spsl,  &I::dj, &I::hsbz, &I::spbm, &I::zxbm, &I::yhzcbs, &I::slbs, &I::zzstsgl,
};

// A goods or detail line in the request and in the query group.
const ItemElement kItemElements[] = {
    {"fphxz", &I::fphxz}, {"spmc", &I::spmc},     {"spsm", &I::spsm}, {"ggxh", &I::ggxh},
    {"dw", &I::dw},       {"spsl", &I::spsl},     {"dj", &I::dj},     {"je", &I::je},
    {"sl", &I::sl},       {"se", &I::se},         {"hsbz", &I::hsbz}, {"spbm", &I::spbm},
    {"zxbm", &I::zxbm},   {"yhzcbs", &I::yhzcbs}, {"slbs", &I::slbs}, {"zzstsgl", &I::zzstsgl},
};

// A line rate of exactly 0.015 is signed as 0.02: stored signatures were made over that form.
std::string SignRate(const std::string& sl) {
  // The match is on the exact text, so "0.0150" does not take this branch and goes through
  // FormatDecimals.
  return sl == "0.015" ? std::string("0.02") : FormatDecimals(sl, 2);
}

// LinesOf takes the smaller of the count and the list size: a count of 3 over two lines signs two,
// and a count of zero or less signs none. The values run together without separators, so their
// order and decimals are part of what the signature covers.
void AppendSignLines(std::string& out, int count, const std::vector<InvoiceItem>& lines) {
  for (size_t i = 0; i < LinesOf(count, lines.size()); ++i) {
    const InvoiceItem& line = lines[i];
    out += std::to_string(i + 1);
    out += line.spmc;
    out += line.ggxh;
    out += line.dw;
    out += FormatDecimals(line.spsl, 8);
    out += FormatDecimals(line.dj, 8);
    out += FormatDecimals(line.je, 2);
    out += SignRate(line.sl);
    out += FormatDecimals(line.se, 2);
  }
}

void WriteItemTable(RecordWriter& writer, int count, const std::vector<InvoiceItem>& lines,
                    int64_t badCount) {
  const size_t written = writer.TableCount(count, lines.size(), badCount);
  for (size_t i = 0; i < written; ++i) {
    writer.LengthText(std::to_string(i + 1));
    WriteLengthTexts(writer, lines[i], kRecordItemTexts);
  }
}

// A goods or detail line: its line number (not kept), then the item texts.
// Without `keep` the lines' texts are stepped over, with the same checks, and the lines stay
// empty: tax-rate totals need only their count.
void ReadItemTable(RecordReader& reader, int& count, std::vector<InvoiceItem>& lines, bool keep = true) {
  if (!ReadTableCount(reader, kItemLineMinChars, count, lines)) return;
  for (InvoiceItem& line : lines) {
    reader.SkipLengthText();  // the line number
    const bool read = keep ? ReadLengthTexts(reader, line, kRecordItemTexts)
                           : SkipLengthTexts(reader, kRecordItemTexts);
    if (!read) return;
  }
}

// Reads the record into a codec of its own, so that counting a record changes none of the
// fields of the codec that counts.
class RecordScratch final : public ZV_MxZzs {
 public:
  std::string GetFplxdm() override { return fplxdm; }
  int64_t ReservedOperation() override { return 0; }
};

}  // namespace

ZV_MxZzs::~ZV_MxZzs() = default;

// The type code is fetched here and not in the ZV_MxZzs constructor, because a virtual call made
// while the base is being built does not reach the override of the derived class.
ZV_MxZyfp::ZV_MxZyfp() {
  IsSpecialInvoice = 1;
  fplxdm = GetFplxdm();
}

ZV_MxPtfp::ZV_MxPtfp() {
  HasCheckCode = 1;
  fplxdm = GetFplxdm();
}

ZV_MxDzfp::ZV_MxDzfp() {
  HasCheckCode = 1;
  fplxdm = GetFplxdm();
}

// Decides on the fplxdm field the constructors fill: "026" allows 2000 lines, the other types 8.
// ParseInputXml and CheckInvoice both use it, so the two limits cannot drift apart.
int ZV_MxZzs::FyxmLimit() const {
  return fplxdm == kElectronicType ? kMaxFyxmElectronic : kMaxFyxm;
}

// ---- request

namespace {

// ParseInputXml reads through this table and kTotalElements, and BuildGroupXml writes through
// them, so a row added here changes the request and the query group together.
const FieldElement kPartyElements[] = {
    {"xhdwsbh", &F::xhdwsbh},   {"xhdwmc", &F::xhdwmc},     {"xhdwdzdh", &F::xhdwdzdh},
    {"xhdwyhzh", &F::xhdwyhzh}, {"ghdwsbh", &F::ghdwsbh},   {"ghdwmc", &F::ghdwmc},
    {"ghdwdzdh", &F::ghdwdzdh}, {"ghdwyhzh", &F::ghdwyhzh}, {"bmbbbh", &F::bmbbbh},
    {"hsslbs", &F::hsslbs},
};

const FieldElement kTotalElements[] = {
    {"zhsl", &F::zhsl},   {"hjje", &F::hjje},     {"hjse", &F::hjse}, {"jshj", &F::jshj},
    {"bz", &F::bz},       {"skr", &F::skr},       {"fhr", &F::fhr},   {"kpr", &F::kpr},
    {"jmbbh", &F::jmbbh}, {"zyspmc", &F::zyspmc}, {"spsm", &F::spsm}, {"qdbz", &F::qdbz},
};

}  // namespace

// The order of steps matters: cpyqybs and tspz decide the refined-oil rules before the fyxm lines
// are read, and the first list that fails ends the parse with the totals still unread. An absent
// element leaves its field as it was, since ReadText assigns only what it finds.
int64_t ZV_MxZzs::ParseInputXml(XmlDocument& doc) {
  SetResult(0);
  ReadText(doc, "fpdm", fpdm);
  fpdm = Number10To12(fpdm);
  ReadText(doc, "fphm", fphm);
  ReadText(doc, "cpyqybs", cpyqybs);
  ReadText(doc, "kplx", kplx);
  KplxValue = CrtAtoi(kplx.c_str());
  ReadText(doc, "ptlx", ptlx);
  ReadText(doc, "ptxh", ptxh);
  ReadText(doc, "tspz", tspz);
  if (tspz == "00") tspz.clear();
  // This is provisional: ReadItemList takes the flag back when the fyxm lines leave OilTotals
  // empty.
  if (tspz == "08" && cpyqybs != "01") IsRefinedOil = true;
  ReadTexts(doc, *this, std::begin(kPartyElements), std::end(kPartyElements));
  HsslbsValue = CrtAtoi(hsslbs.c_str());

  // Each list is read only while the code is still 0, so the caller gets the code of the first
  // list that failed.
  int64_t code =
      ReadItemList(doc, "fyxm", FyxmLimit(), kMxFyxmTooMany, kMxFyxmIndex, FyxmCount, Fyxm, true);
  if (!code)
    code =
        ReadItemList(doc, "qdxm", kMaxQdxm, kMxQdxmTooMany, kMxQdxmIndex, QdxmCount, Qdxm, false);
  if (!code) code = ReadOtherList(doc, kMaxQtxm, kMxQtxmTooMany, QtxmCount, Qtxm);
  if (code) return SetResult(code);

  ReadTexts(doc, *this, std::begin(kTotalElements), std::end(kTotalElements));
  QdbzValue = CrtAtoi(qdbz.c_str());
  ReadText(doc, "ssyf", ssyf);
  ReadText(doc, "kpjh", kpjh);
  ReadText(doc, "tzdbh", tzdbh);
  ReadText(doc, "yfpdm", yfpdm);
  yfpdm = Number10To12(yfpdm);
  ReadText(doc, "yfphm", yfphm);
  ReadText(doc, "qmcs", qmcs);
  return 0;
}

// The count attribute sizes the list, so a count above the list's limit is refused before any
// line exists: the pre-issue check would refuse the invoice anyway.
int64_t ZV_MxZzs::ReadItemList(XmlDocument& doc, const char* name, int limit, int64_t tooMany,
                               int64_t badIndex, int& count, std::vector<InvoiceItem>& lines,
                               bool refinedOil) {
  // A missing list is no error; the count and the lines keep their present values.
  if (!doc.FindNextElement(name)) return 0;
  int64_t code = ReadRequestGroups(doc, limit, tooMany, badIndex, count, lines,
                                   [&](InvoiceItem& line) -> int64_t {
                                     for (const ItemElement& e : kItemElements)
                                       ReadText(doc, e.name, line.*(e.field));
                                     // Only the fyxm call passes refinedOil as true, so qdxm lines
                                     // are read the same way but add nothing to the oil totals. A
                                     // nonzero code from AddOilLine becomes the result of the
                                     // line.
                                     return refinedOil && IsRefinedOil ? AddOilLine(line) : 0;
                                   });
  // A list whose lines add nothing ends the refined-oil rules for the whole request.
  if (!code && refinedOil && OilTotals.empty()) IsRefinedOil = false;
  return code;
}

int64_t ZV_MxZzs::ParseInvoiceXml(XmlDocument&) { return SetResult(0); }

// ---- pre-issue checks and record state

int64_t ZV_MxZzs::CheckInvoice() {
  // ReadItemList already refuses an oversized count in a request; testing the list sizes here also
  // covers lists that were filled in another way.
  if (Fyxm.size() > static_cast<size_t>(FyxmLimit())) return SetResult(kMxFyxmTooMany);
  if (Qdxm.size() > static_cast<size_t>(kMaxQdxm)) return SetResult(kMxQdxmTooMany);
  if (Qtxm.size() > static_cast<size_t>(kMaxQtxm)) return SetResult(kMxQtxmTooMany);
  if (!qdbz.empty() && !IsDigits(qdbz.c_str(), 1)) return SetResult(kMxQdbzFormat);
  // A value such as 2 gets the same code as a malformed text. QdbzValue is set from qdbz in
  // ParseInputXml after the lists, so this check belongs after a complete parse.
  if (QdbzValue > 1) return SetResult(kMxQdbzFormat);
  if (IsRefinedOil && QdbzValue != 0) return SetResult(kMxOilWithList);
  if (IsRefinedOil && HsslbsValue != 0) return SetResult(kMxOilSpecialMode);
  return SetResult(0);
}

// Lists and counts are cleared together because the writers use both. With Xh back at 0,
// BuildGroupXml answers kMxNoSequence until a sequence number is set again.
void ZV_MxZzs::ResetRecord() {
  Fyxm.clear();
  Qdxm.clear();
  Qtxm.clear();
  FyxmCount = QdxmCount = QtxmCount = 0;
  RecordLength = 0;
  Xh = 0;
}

// The size depends on QdxmCount alone, and the first row whose upTo covers it wins: 50 lines give
// 20000, 51 give 40000. The rows must therefore stay in ascending order.
int ZV_MxZzs::GetBufferSize() {
  static const struct {
    int upTo;
    int size;
  } kSizes[] = {
      {50, 20000}, {100, 40000}, {200, 80000}, {400, 160000}, {800, 320000}, {1600, 640000},
  };
  if (QdxmCount == 0) return 8192;
  for (const auto& row : kSizes) {
    if (QdxmCount <= row.upTo) return row.size;
  }
  return 8192;
}

// ---- device record

// Electronic invoices draw their extraction code before the record is written; the others
// carry none.
int64_t ZV_MxZzs::BuildDeviceInvoice(std::string& out) {
  int64_t code = 0;
  if (GetFplxdm() != kElectronicType) {
    tqm.clear();
  } else if (!MakeRandomCode(tqm)) {
    code = kMxRecordFieldRefused;
  }
  if (!code) code = CheckCodeWidths();
  return BuildStoredRecord(out, code, BodyForm());
}

// Gives the shared record steps this class's own writer and reader. Both lambdas capture this, so
// the form must not outlive the codec.
RecordBodyForm ZV_MxZzs::BodyForm() {
  return {[this](std::string& out) { return WriteRecord(out); },
          [this](RecordReader& reader) { return ReadRecordBody(reader); }, kSkmChars, true};
}

int64_t ZV_MxZzs::WriteRecord(std::string& out) {
  out.clear();
  RecordWriter writer(out);
  WriteRecordHeader(writer, PartyHeaderSlots(), IsRefinedOil ? "0014" : "0000");
  if (IsRefinedOil) WriteOilBlock(writer);
  WriteLengthTexts(writer, *this, kLengthTexts);
  WriteItemTable(writer, FyxmCount, Fyxm, kMxFyxmIndex);
  WriteItemTable(writer, QdxmCount, Qdxm, kMxQdxmIndex);
  WriteOtherTable(writer, QtxmCount, Qtxm);
  return writer.Error();
}

int64_t ZV_MxZzs::ParseDeviceInvoice(const char* record) {
  return ReadWholeRecord(record, BodyForm());
}

int64_t ZV_MxZzs::ReadRecordBody(RecordReader& reader, bool texts) {
  RecordHeaderSlots slots;
  if (int64_t code = ReadPartyHeader(reader, slots)) return code;
  if (KplxValue == 2) return 0;  // a voided blank paper ends with fphm

  if (slots.OilMarker != 0) SkipOilBlock(reader);
  const bool read = texts ? ReadLengthTexts(reader, *this, kLengthTexts, IsRedKind(KplxValue))
                          : SkipLengthTexts(reader, kLengthTexts);
  if (!read) return kMxRecordLength;
  ReadItemTable(reader, FyxmCount, Fyxm, texts);
  ReadItemTable(reader, QdxmCount, Qdxm, texts);
  ReadOtherTable(reader, QtxmCount, Qtxm);
  reader.DigitsInto(kSkmChars, skm);
  if (reader.Failed()) return kMxRecordLength;
  if (HasCheckCode) jym = MakeCheckCode(skm);
  return 0;
}

int64_t ZV_MxZzs::CountTaxRates(const char* record) {
  RecordScratch scratch;
  scratch.fplxdm = fplxdm;
  PrepareScratch(scratch);
  RecordReader reader(record);
  ZV_MxZzs& walker = scratch;
  // Only the other items (rates, amounts, taxes) and the kind are counted: the texts and the
  // item lines are stepped over.
  int64_t code = walker.ReadRecordBody(reader, false);
  TakeRecordState(scratch);
  FyxmCount = scratch.FyxmCount;
  QdxmCount = scratch.QdxmCount;
  QtxmCount = scratch.QtxmCount;
  if (code) return SetResult(code);
  for (const OtherItem& line : scratch.Qtxm) AddTaxRateTotal(line.sl, line.je, line.se, KplxValue);
  code = walker.FinishRecord(reader, false);
  RecordLength = scratch.RecordLength;
  return SetResult(code);
}

// ---- signed text and query group

int64_t ZV_MxZzs::BuildSignData(std::string& out) {
  out = Number12To10(fpdm);
  out += fphm;
  out += kprq;
  out += skm;
  // Computed from skm and not taken from jym, so the signed text does not depend on jym having
  // been filled.
  if (HasCheckCode) out += MakeCheckCode(skm);
  out += sksbbh;
  out += ghdwmc;
  std::string buyer = ghdwsbh;
  out += IsZeroText(buyer) ? std::string(kNoBuyerTaxNumber) : buyer;
  // This trims the field itself, not a copy, so a group built afterwards shows the trimmed text
  // too.
  Trim(ghdwdzdh);
  out += ghdwdzdh;
  out += ghdwyhzh;
  out += FormatDecimals(hjje, 2);
  out += FormatDecimals(hjse, 2);
  out += FormatDecimals(jshj, 2);
  for (const std::string* text : {&xhdwmc, &xhdwsbh, &xhdwdzdh, &xhdwyhzh, &skr, &fhr, &kpr, &bz})
    out += *text;
  if (IsSpecialInvoice) {
    out += tzdbh;
  } else {
    AppendReversedInvoice(out);
  }
  out += (KplxValue == 0 || KplxValue == 1) ? "N" : "Y";
  out += tspz;
  AppendSignLines(out, FyxmCount, Fyxm);
  AppendSignLines(out, QdxmCount, Qdxm);
  return SetResult(0);
}

namespace {

void AddItemTable(XmlAppender& doc, const char* name, int count, std::vector<InvoiceItem>& lines) {
  AddWithNumber(doc, name, "count", count);
  if (count <= 0) return;
  if (lines.size() != static_cast<size_t>(count)) lines.resize(count);
  doc.EnterElement();
  for (size_t i = 0; i < lines.size(); ++i) {
    AddWithNumber(doc, "group", "xh", static_cast<int64_t>(i + 1));
    doc.EnterElement();
    for (const ItemElement& e : kItemElements) AddText(doc, e.name, lines[i].*(e.field));
    doc.LeaveElement();
  }
  doc.LeaveElement();
}

void AddOtherTable(XmlAppender& doc, int count, std::vector<OtherItem>& lines) {
  AddWithNumber(doc, "qtxm", "count", count);
  if (count <= 0) return;
  if (lines.size() != static_cast<size_t>(count)) lines.resize(count);
  doc.EnterElement();
  for (size_t i = 0; i < lines.size(); ++i) {
    AddWithNumber(doc, "group", "xh", static_cast<int64_t>(i + 1));
    doc.EnterElement();
    AddText(doc, "sl", lines[i].sl);
    AddText(doc, "je", lines[i].je);
    AddText(doc, "se", lines[i].se);
    doc.LeaveElement();
  }
  doc.LeaveElement();
}

}  // namespace

int64_t ZV_MxZzs::BuildGroupXml(std::string& out) {
  if (Xh == 0) return SetResult(kMxNoSequence);
  XmlAppender doc(out);
  AddGroupHead(doc, Number12To10(fpdm));
  AddText(doc, "tqm", tqm);
  AddText(doc, "scbz", std::to_string(StatusByte >> 7));
  AddText(doc, "kprq", kprq);
  AddText(doc, "kpsj", kpsj);
  AddText(doc, "tspz", tspz);
  AddText(doc, "sksbbh", sksbbh);
  AddText(doc, "skm", skm);
  if (HasCheckCode) AddText(doc, "jym", jym);
  for (const FieldElement& e : kPartyElements) AddText(doc, e.name, this->*(e.field));
  AddItemTable(doc, "fyxm", FyxmCount, Fyxm);
  AddItemTable(doc, "qdxm", QdxmCount, Qdxm);
  AddOtherTable(doc, QtxmCount, Qtxm);
  for (const FieldElement& e : kTotalElements) AddText(doc, e.name, this->*(e.field));
  AddText(doc, "ssyf", ssyf);
  AddText(doc, "kpjh", kpjh);
  AddGroupClosing(doc);
  return FinishGroup(doc);
}

}  // namespace zv
