#include "codecs/mx_jsfp.h"

#include <cstdint>
#include <iterator>

#include "codecs/mx_messages.h"
#include "codecs/mx_record.h"
#include "util/text/convert.h"
#include "util/text/crt.h"
#include "util/xml/xml_document.h"

namespace zv {
namespace {

constexpr const char kNoBuyerTaxNumber[] = "000000000000000";
constexpr const char kBodyMark[] = "19";       // first two characters after yfphm
constexpr size_t kTrailerChars = 2 + 20;       // a filler byte, then the 20-digit skm
constexpr size_t kGoodsLineMinChars = 14 * 2;  // 14 length bytes at least

using F = ZV_MxFunction;
using J = ZV_MxJsfp;
using I = InvoiceItem;

// The request reads these after the platform fields and before fppy.
const FieldElement kPartyElements[] = {
    {"xhdwsbh", &F::xhdwsbh},   {"xhdwmc", &F::xhdwmc},     {"xhdwdzdh", &F::xhdwdzdh},
    {"xhdwyhzh", &F::xhdwyhzh}, {"ghdwsbh", &F::ghdwsbh},   {"ghdwmc", &F::ghdwmc},
    {"ghdwdzdh", &F::ghdwdzdh}, {"ghdwyhzh", &F::ghdwyhzh}, {"bmbbbh", &F::bmbbbh},
};

// After the tables, in the request, the issued invoice and the query group alike.
const FieldElement kTotalElements[] = {
    {"zhsl", &F::zhsl},   {"hjje", &F::hjje},     {"hjse", &F::hjse}, {"jshj", &F::jshj},
    {"bz", &F::bz},       {"skr", &F::skr},       {"fhr", &F::fhr},   {"kpr", &F::kpr},
    {"jmbbh", &F::jmbbh}, {"zyspmc", &F::zyspmc}, {"spsm", &F::spsm}, {"qdbz", &F::qdbz},
    {"ssyf", &F::ssyf},   {"kpjh", &F::kpjh},
};

// A goods line in the request and in the query group: all 18 texts.
const ItemElement kItemElements[] = {
    {"fphxz", &I::fphxz}, {"spmc", &I::spmc},       {"spsm", &I::spsm}, {"ggxh", &I::ggxh},
    {"dw", &I::dw},       {"spsl", &I::spsl},       {"dj", &I::dj},     {"je", &I::je},
    {"sl", &I::sl},       {"se", &I::se},           {"hsbz", &I::hsbz}, {"hsdj", &I::hsdj},
    {"hsje", &I::hsje},   {"spbm", &I::spbm},       {"zxbm", &I::zxbm}, {"yhzcbs", &I::yhzcbs},
    {"slbs", &I::slbs},   {"zzstsgl", &I::zzstsgl},
};

// A goods line in the record.
const LengthTextRow<InvoiceItem> kRecordItemTexts[] = {
    &I::spmc, &I::fphxz, &I::dj,   &I::spsl, &I::sl,     &I::se,   &I::je,
    &I::hsdj, &I::hsje,  &I::spbm, &I::zxbm, &I::yhzcbs, &I::slbs, &I::zzstsgl,
};
// Ties the list to kGoodsLineMinChars: each text costs at least its two-character length byte, so
// a line takes at least 28 characters. A list that grew alone would make the size check in
// ReadGoodsTable wrong.
static_assert(std::size(kRecordItemTexts) == 14, "a roll goods line carries 14 texts");

// The 24 length-prefixed texts after the amount (and the refined-oil block). The seller's name
// is stored twice; the reader takes both, so the second one is what the codec holds.
const LengthTextRow<ZV_MxJsfp> kLengthTexts[] = {
    &F::tspz,   &F::bz,     &F::skr,    &F::kpr,      &F::ghdwmc,
    &F::xhdwmc, &F::swjgmc, &F::xhdwmc, &F::xhdwdzdh, &F::xhdwyhzh,
    &J::fppy,   kEmptyText, kEmptyText,
    &F::bmbbbh, &F::ptlx,   &F::ptxh,
    kEmptyText, kEmptyText, kEmptyText, kEmptyText, kEmptyText, kEmptyText, kEmptyText, kEmptyText,
};
static_assert(std::size(kLengthTexts) == 24, "the body carries 24 texts after jshj");

// Without `keep` the lines' texts are stepped over, with the same checks, and the lines stay
// empty: tax-rate totals need only their count.
void ReadGoodsTable(RecordReader& reader, int& count, std::vector<InvoiceItem>& lines, bool keep = true) {
  if (!ReadTableCount(reader, kGoodsLineMinChars, count, lines)) return;
  for (InvoiceItem& line : lines) {
    const bool read = keep ? ReadLengthTexts(reader, line, kRecordItemTexts)
                           : SkipLengthTexts(reader, kRecordItemTexts);
    if (!read) return;
  }
}

void WriteGoodsTable(RecordWriter& writer, int count, const std::vector<InvoiceItem>& lines) {
  const size_t written = writer.TableCount(count, lines.size(), kMxFyxmIndex);
  for (size_t i = 0; i < written; ++i) WriteLengthTexts(writer, lines[i], kRecordItemTexts);
}

}  // namespace

ZV_MxJsfp::ZV_MxJsfp() { fplxdm = GetFplxdm(); }

ZV_MxJsfp::~ZV_MxJsfp() { ResetRecord(); }

// Clears the tables, their counts, the record length and Xh. The invoice texts, KplxValue and
// IsRefinedOil are not touched here.
void ZV_MxJsfp::ResetRecord() {
  Fyxm.clear();
  Qtxm.clear();
  FyxmCount = QtxmCount = 0;
  RecordLength = 0;
  Xh = 0;
}

// ---- request and issued invoice

int64_t ZV_MxJsfp::ParseInputXml(XmlDocument& doc) {
  SetResult(0);
  // Roll invoice codes go to the device as the caller gives them: ten digits stay ten.
  ReadText(doc, "fpdm", fpdm);
  ReadText(doc, "fphm", fphm);
  ReadText(doc, "cpyqybs", cpyqybs);
  ReadText(doc, "kplx", kplx);
  KplxValue = CrtAtoi(kplx.c_str());
  ReadText(doc, "ptlx", ptlx);
  ReadText(doc, "ptxh", ptxh);
  ReadText(doc, "tspz", tspz);
  // The plain kind is held as an empty text, so the record carries it as a zero length byte.
  if (tspz == "00") tspz.clear();
  // Must be decided before ReadGoodsList, which consults the flag on each line and may still
  // withdraw it.
  if (tspz == "08" && cpyqybs != "01") IsRefinedOil = true;
  ReadTexts(doc, *this, std::begin(kPartyElements), std::end(kPartyElements));
  ReadText(doc, "fppy", fppy);

  int64_t code = ReadGoodsList(doc, true);
  // The tables are read in turn and the first code stops the parse, so after a refusal the totals
  // and the reversed code and number are not read.
  if (!code) code = ReadOtherList(doc, kMaxLines, kMxQtxmIndex, QtxmCount, Qtxm);
  if (code) return SetResult(code);

  ReadTexts(doc, *this, std::begin(kTotalElements), std::end(kTotalElements));
  ReadText(doc, "tzdbh", tzdbh);
  ReadText(doc, "yfpdm", yfpdm);
  ReadText(doc, "yfphm", yfphm);
  ReadText(doc, "qmcs", qmcs);
  return 0;
}

int64_t ZV_MxJsfp::ParseInvoiceXml(XmlDocument& doc) {
  SetResult(0);
  // Without an fpsj element that can be entered, the result is 0 and no invoice field is changed.
  if (!doc.FindNextElement("fpsj") || !doc.EnterElement()) return 0;
  ReadText(doc, "fpdm", fpdm);
  ReadText(doc, "fphm", fphm);
  // The issued invoice names the kind fpzt where the request says kplx. Both end in kplx and
  // KplxValue, so the later steps need not know the source.
  ReadText(doc, "fpzt", kplx);
  KplxValue = CrtAtoi(kplx.c_str());
  for (auto [name, field] :
       {FieldElement{"kprq", &F::kprq}, FieldElement{"kpsj", &F::kpsj}, FieldElement{"tspz", &F::tspz},
        FieldElement{"sksbbh", &F::sksbbh}, FieldElement{"skm", &F::skm}, FieldElement{"jym", &F::jym},
        FieldElement{"swjgdm", &F::swjgdm}, FieldElement{"swjgmc", &F::swjgmc}})
    ReadText(doc, name, this->*field);
  ReadTexts(doc, *this, std::begin(kPartyElements), std::end(kPartyElements));

  // False keeps AddOilLine out of it: reading an issued invoice collects no quantity totals.
  int64_t code = ReadGoodsList(doc, false);
  if (!code) code = ReadOtherList(doc, kMaxLines, kMxQtxmIndex, QtxmCount, Qtxm);
  if (code) return SetResult(code);

  ReadTexts(doc, *this, std::begin(kTotalElements), std::end(kTotalElements));
  for (auto [name, field] : {FieldElement{"yfpdm", &F::yfpdm}, FieldElement{"yfphm", &F::yfphm},
                             FieldElement{"zfrq", &F::zfrq}, FieldElement{"zfr", &F::zfr},
                             FieldElement{"qmcs", &F::qmcs}, FieldElement{"qmz", &F::qmz}})
    ReadText(doc, name, this->*field);
  return 0;
}

int64_t ZV_MxJsfp::ReadGoodsList(XmlDocument& doc, bool oil) {
  if (!doc.FindNextElement("fyxm")) return 0;
  return ReadRequestGroups(doc, kMaxLines, kMxFyxmIndex, kMxFyxmIndex, FyxmCount, Fyxm,
                           [&](InvoiceItem& line) -> int64_t {
                             for (const ItemElement& e : kItemElements)
                               ReadText(doc, e.name, line.*(e.field));
                             if (!oil || !IsRefinedOil) return 0;
                             if (int64_t code = AddOilLine(line)) return code;
                             // A first line that adds nothing ends the refined-oil rules for
                             // the whole request.
                             if (OilTotals.empty()) IsRefinedOil = false;
                             return 0;
                           });
}

// ---- device record

int64_t ZV_MxJsfp::BuildDeviceInvoice(std::string& out) {
  return BuildStoredRecord(out, CheckCodeWidths(), BodyForm());
}

// Pairs the writer with the reader of the same layout for the shared record code. The last 22
// characters are passed separately because WriteRecord stops after the tax-rate lines, while
// ReadRecordBody also expects the filler and skm. Both lambdas capture this, so the form must not
// outlive the codec.
RecordBodyForm ZV_MxJsfp::BodyForm() {
  return {[this](std::string& out) { return WriteRecord(out); },
          [this](RecordReader& reader) { return ReadRecordBody(reader); }, kTrailerChars, true};
}

int64_t ZV_MxJsfp::WriteRecord(std::string& out) {
  out.clear();
  RecordWriter writer(out);
  WriteRecordHeader(writer, PartyHeaderSlots(), IsRefinedOil ? "001b" : "0000");
  writer.Raw(kBodyMark);
  writer.Amount(jshj);
  if (IsRefinedOil) WriteOilBlock(writer);
  WriteLengthTexts(writer, *this, kLengthTexts);
  WriteGoodsTable(writer, FyxmCount, Fyxm);
  WriteOtherTable(writer, QtxmCount, Qtxm);
  return writer.Error();
}

int64_t ZV_MxJsfp::ParseDeviceInvoice(const char* record) {
  return ReadWholeRecord(record, BodyForm());
}

int64_t ZV_MxJsfp::ReadRecordBody(RecordReader& reader, bool texts) {
  RecordHeaderSlots slots;
  if (int64_t code = ReadPartyHeader(reader, slots)) return code;
  if (KplxValue == 2) return 0;  // a voided blank paper ends with fphm

  reader.Skip(std::size(kBodyMark) - 1);
  std::string total = reader.Amount(IsRedKind(KplxValue));
  if (reader.Failed()) return kMxRecordLength;
  jshj = std::move(total);
  if (slots.OilMarker != 0) SkipOilBlock(reader);
  const bool read = texts ? ReadLengthTexts(reader, *this, kLengthTexts)
                          : SkipLengthTexts(reader, kLengthTexts);
  if (!read) return kMxRecordLength;
  ReadGoodsTable(reader, FyxmCount, Fyxm, texts);
  ReadOtherTable(reader, QtxmCount, Qtxm);
  reader.Skip(2);  // the device's filler byte before skm
  reader.DigitsInto(kTrailerChars - 2, skm);
  if (reader.Failed()) return kMxRecordLength;
  return 0;
}

// Reads the record into a codec of its own, so that counting a record changes none of the
// invoice fields of the codec that counts; only a record read whole is counted.
int64_t ZV_MxJsfp::CountTaxRates(const char* record) {
  ZV_MxJsfp scratch;
  PrepareScratch(scratch);
  RecordReader reader(record);
  // Only the other items (rates, amounts, taxes) and the kind are counted: the texts and the
  // goods lines are stepped over.
  int64_t code = scratch.ReadRecordBody(reader, false);
  if (!code) code = scratch.FinishRecord(reader, false);
  TakeRecordState(scratch);
  FyxmCount = scratch.FyxmCount;
  QtxmCount = scratch.QtxmCount;
  if (code) return SetResult(code);
  for (const OtherItem& line : scratch.Qtxm) AddTaxRateTotal(line.sl, line.je, line.se, KplxValue);
  return SetResult(0);
}

// ---- signed text and query group

int64_t ZV_MxJsfp::BuildSignData(std::string& out) {
  // The texts are joined without separators, so their order and number formats are part of what is
  // signed. Changing either makes signatures over earlier invoices fail.
  out = Number12To10(fpdm);
  for (const std::string* text : {&fphm, &kprq, &skm, &sksbbh, &ghdwmc}) out += *text;
  // A copy, because the test below trims its argument and ghdwsbh itself must stay as it was. The
  // trimmed copy is what gets signed when it is not all zeros.
  std::string buyer = ghdwsbh;
  out += IsZeroText(buyer) ? std::string(kNoBuyerTaxNumber) : buyer;  // IsZeroText trims
  out += FormatDecimals(hjje, 2);
  out += FormatDecimals(hjse, 2);
  out += FormatDecimals(jshj, 2);
  for (const std::string* text : {&xhdwmc, &xhdwsbh, &skr, &bz}) out += *text;
  // An all-zero reversed code is no reversed invoice: the stored record reads both as empty.
  std::string reversed = yfpdm;
  // The empty code enters the branch on purpose of the first test, so a yfphm without a code is
  // still signed; an all-zero code leaves out both.
  if (yfpdm.empty() || !IsZeroText(reversed)) {
    out += Number12To10(yfpdm);
    out += yfphm;
  }
  // Kinds 0 and 1 sign as N, and every other kind, such as the voided blank paper 2, as Y.
  out += (KplxValue == 0 || KplxValue == 1) ? "N" : "Y";
  // Each line signs its number from 1, then the tax-inclusive price and amount, hsdj and hsje,
  // rather than dj and je.
  for (size_t i = 0; i < LinesOf(FyxmCount, Fyxm.size()); ++i) {
    const InvoiceItem& line = Fyxm[i];
    out += std::to_string(i + 1);
    out += line.spmc;
    out += FormatDecimals(line.spsl, 8);
    out += FormatDecimals(line.hsdj, 8);
    out += FormatDecimals(line.hsje, 2);
  }
  return SetResult(0);
}

int64_t ZV_MxJsfp::BuildGroupXml(std::string& out) {
  if (Xh == 0) return SetResult(kMxNoSequence);
  XmlAppender doc(out);
  AddGroupHead(doc, Number12To10(fpdm));
  AddText(doc, "scbz", std::to_string(StatusByte >> 7));
  AddText(doc, "kprq", kprq);
  AddText(doc, "kpsj", kpsj);
  AddText(doc, "tspz", tspz);
  AddText(doc, "sksbbh", sksbbh);
  AddText(doc, "skm", skm);
  for (const FieldElement& e : kPartyElements) AddText(doc, e.name, this->*(e.field));
  AddText(doc, "fppy", fppy);

  // The tables show the lines the codec holds, never more than their count says.
  AddWithNumber(doc, "fyxm", "count", FyxmCount);
  if (size_t lines = LinesOf(FyxmCount, Fyxm.size())) {
    doc.EnterElement();
    for (size_t i = 0; i < lines; ++i) {
      AddWithNumber(doc, "group", "xh", static_cast<int64_t>(i + 1));
      doc.EnterElement();
      for (const ItemElement& e : kItemElements) AddText(doc, e.name, Fyxm[i].*(e.field));
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
  AddWithNumber(doc, "qtxm", "count", QtxmCount);
  if (size_t lines = LinesOf(QtxmCount, Qtxm.size())) {
    doc.EnterElement();
    for (size_t i = 0; i < lines; ++i) {
      AddWithNumber(doc, "group", "xh", static_cast<int64_t>(i + 1));
      doc.EnterElement();
      AddText(doc, "sl", Qtxm[i].sl);
      AddText(doc, "je", Qtxm[i].je);
      AddText(doc, "se", Qtxm[i].se);
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }

  for (const FieldElement& e : kTotalElements) AddText(doc, e.name, this->*(e.field));
  AddGroupClosing(doc);
  return FinishGroup(doc);
}

}  // namespace zv
