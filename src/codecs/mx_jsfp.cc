#include "codecs/mx_jsfp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "codecs/big_decimal.h"
#include "codecs/mx_messages.h"
#include "codecs/mx_record.h"
#include "util/convert.h"
#include "util/crt.h"
#include "util/xml_document.h"

namespace zv {
namespace {

constexpr const char kTonne[] = "吨";
constexpr const char kNoBuyerTaxNumber[] = "000000000000000";
constexpr const char kBodyMark[] = "19";       // first two characters after yfphm
constexpr size_t kTrailerChars = 2 + 20;       // a filler byte, then the 20-digit skm
constexpr size_t kGoodsLineMinChars = 14 * 2;  // 14 length bytes at least
constexpr size_t kOtherLineMinChars = 3 * 2;
constexpr size_t kOilEntryChars = 64;
constexpr const char kSaturatedQuantity[] = "7fffffffffffffff";

using F = ZV_MxFunction;
using I = InvoiceItem;

struct TextElement {
  const char* name;
  std::string ZV_MxFunction::*field;
};

// The request reads these after the platform fields and before fppy.
const TextElement kPartyElements[] = {
    {"xhdwsbh", &F::xhdwsbh},   {"xhdwmc", &F::xhdwmc},     {"xhdwdzdh", &F::xhdwdzdh},
    {"xhdwyhzh", &F::xhdwyhzh}, {"ghdwsbh", &F::ghdwsbh},   {"ghdwmc", &F::ghdwmc},
    {"ghdwdzdh", &F::ghdwdzdh}, {"ghdwyhzh", &F::ghdwyhzh}, {"bmbbbh", &F::bmbbbh},
};

// After the tables, in the request, the issued invoice and the query group alike.
const TextElement kTotalElements[] = {
    {"zhsl", &F::zhsl},   {"hjje", &F::hjje},     {"hjse", &F::hjse}, {"jshj", &F::jshj},
    {"bz", &F::bz},       {"skr", &F::skr},       {"fhr", &F::fhr},   {"kpr", &F::kpr},
    {"jmbbh", &F::jmbbh}, {"zyspmc", &F::zyspmc}, {"spsm", &F::spsm}, {"qdbz", &F::qdbz},
    {"ssyf", &F::ssyf},   {"kpjh", &F::kpjh},
};

struct ItemElement {
  const char* name;
  std::string InvoiceItem::*field;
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
std::string InvoiceItem::*const kRecordItemTexts[] = {
    &I::spmc, &I::fphxz, &I::dj,   &I::spsl, &I::sl,     &I::se,   &I::je,
    &I::hsdj, &I::hsje,  &I::spbm, &I::zxbm, &I::yhzcbs, &I::slbs, &I::zzstsgl,
};
static_assert(std::size(kRecordItemTexts) == 14, "a roll goods line carries 14 texts");

// The first ten of the eleven texts after the amount (and the refined-oil block); fppy is the
// eleventh. The seller's name is stored twice; the reader takes both, so the second one is what
// the codec holds.
std::string ZV_MxFunction::*const kRecordTexts[] = {
    &F::tspz,   &F::bz,     &F::skr,    &F::kpr,      &F::ghdwmc,
    &F::xhdwmc, &F::swjgmc, &F::xhdwmc, &F::xhdwdzdh, &F::xhdwyhzh,
};
constexpr size_t kEmptyTextsAfterFppy = 2;
std::string ZV_MxFunction::*const kPlatformTexts[] = {&F::bmbbbh, &F::ptlx, &F::ptxh};
constexpr size_t kEmptyTextsAfterPlatform = 8;

// A field keeps its value when the request leaves its element out.
void ReadText(XmlDocument& doc, const char* name, std::string& field) {
  if (doc.FindNextElement(name)) field = doc.GetElementText();
}

void ReadTexts(XmlDocument& doc, ZV_MxFunction& codec, const TextElement* begin,
               const TextElement* end) {
  for (const TextElement* e = begin; e != end; ++e) ReadText(doc, e->name, codec.*(e->field));
}

void AddText(XmlDocument& doc, const char* name, const std::string& text) {
  doc.AddElement(name, text.c_str());
}

void AddWithNumber(XmlDocument& doc, const char* name, const char* attribute, int64_t value) {
  doc.AddElement(name);
  doc.SetAttributeAt(doc.CurrentElement(), attribute, std::to_string(value).c_str());
}

// The lines that both the count and the list hold: the loops never index past the list.
size_t LinesOf(int count, size_t listSize) {
  return count > 0 ? std::min(static_cast<size_t>(count), listSize) : 0;
}

// A quantity counts for the refined-oil totals when it is a number other than zero; 0.5 counts.
bool IsCountedQuantity(const std::string& text, CBigDecimal& value) {
  CBigDecimal zero;
  return value.Parse(text) && zero.Parse("0") && CBigDecimal::Compare(value, zero) != 0;
}

// The count attribute of a table: a count the record cannot carry is refused before any line
// is made, so a request never sizes a table on its own say.
bool ReadCount(XmlDocument& doc, int& count) {
  count = CrtAtoi(doc.GetAttribute("count").c_str());
  return count <= ZV_MxJsfp::kMaxLines;
}

// The table count, then its lines. A count the rest of the record cannot hold is a length error
// before any line is allocated.
void ReadGoodsTable(RecordReader& reader, int& count, std::vector<InvoiceItem>& lines) {
  lines.clear();
  int32_t read = reader.Hex(4);
  if (reader.Failed()) return;
  count = read;
  if (count <= 0 || !reader.Require(static_cast<size_t>(count) * kGoodsLineMinChars)) return;
  lines.resize(count);
  for (InvoiceItem& line : lines) {
    for (auto field : kRecordItemTexts) {
      std::string text = reader.LengthText();
      if (reader.Failed()) return;
      line.*field = std::move(text);
    }
  }
}

void ReadOtherTable(RecordReader& reader, int& count, std::vector<OtherItem>& lines) {
  lines.clear();
  int32_t read = reader.Hex(4);
  if (reader.Failed()) return;
  count = read;
  if (count <= 0 || !reader.Require(static_cast<size_t>(count) * kOtherLineMinChars)) return;
  lines.resize(count);
  for (OtherItem& line : lines) {
    for (auto field : {&OtherItem::sl, &OtherItem::je, &OtherItem::se}) {
      std::string text = reader.LengthText();
      if (reader.Failed()) return;
      line.*field = std::move(text);
    }
  }
}

// The refined-oil block is not kept: its totals are the issuing request's business.
void SkipOilBlock(RecordReader& reader) {
  int32_t entries = reader.Hex(2);
  if (entries < 0) {
    reader.Require(SIZE_MAX);  // a negative entry count has no layout: the cursor fails
    return;
  }
  reader.Skip(2);
  reader.Skip(static_cast<size_t>(entries) * kOilEntryChars);
}

void SkipLengthTexts(RecordReader& reader, size_t count) {
  for (size_t i = 0; i < count; ++i) reader.SkipLengthText();
}

void WriteGoodsTable(RecordWriter& writer, int count, const std::vector<InvoiceItem>& lines) {
  writer.Count(count, kMxFyxmIndex);
  if (count > 0 && static_cast<size_t>(count) != lines.size()) writer.Refuse(kMxFyxmIndex);
  for (size_t i = 0; i < LinesOf(count, lines.size()); ++i) {
    for (auto field : kRecordItemTexts) writer.LengthText(lines[i].*field);
  }
}

void WriteOtherTable(RecordWriter& writer, int count, const std::vector<OtherItem>& lines) {
  writer.Count(count, kMxQtxmIndex);
  if (count > 0 && static_cast<size_t>(count) != lines.size()) writer.Refuse(kMxQtxmIndex);
  for (size_t i = 0; i < LinesOf(count, lines.size()); ++i) {
    writer.LengthText(lines[i].sl);
    writer.LengthText(lines[i].je);
    writer.LengthText(lines[i].se);
  }
}

void WriteEmptyTexts(RecordWriter& writer, size_t count) {
  for (size_t i = 0; i < count; ++i) writer.LengthText(std::string());
}

}  // namespace

ZV_MxJsfp::ZV_MxJsfp() { fplxdm = GetFplxdm(); }

ZV_MxJsfp::~ZV_MxJsfp() { ResetRecord(); }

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
  if (tspz == "00") tspz.clear();
  if (tspz == "08" && cpyqybs != "01") IsRefinedOil = true;
  ReadTexts(doc, *this, std::begin(kPartyElements), std::end(kPartyElements));
  ReadText(doc, "fppy", fppy);

  int64_t code = ReadGoodsList(doc, true);
  if (!code) code = ReadOtherList(doc);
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
  if (!doc.FindNextElement("fpsj") || !doc.EnterElement()) return 0;
  ReadText(doc, "fpdm", fpdm);
  ReadText(doc, "fphm", fphm);
  ReadText(doc, "fpzt", kplx);
  KplxValue = CrtAtoi(kplx.c_str());
  for (auto [name, field] :
       {TextElement{"kprq", &F::kprq}, TextElement{"kpsj", &F::kpsj}, TextElement{"tspz", &F::tspz},
        TextElement{"sksbbh", &F::sksbbh}, TextElement{"skm", &F::skm}, TextElement{"jym", &F::jym},
        TextElement{"swjgdm", &F::swjgdm}, TextElement{"swjgmc", &F::swjgmc}})
    ReadText(doc, name, this->*field);
  ReadTexts(doc, *this, std::begin(kPartyElements), std::end(kPartyElements));

  int64_t code = ReadGoodsList(doc, false);
  if (!code) code = ReadOtherList(doc);
  if (code) return SetResult(code);

  ReadTexts(doc, *this, std::begin(kTotalElements), std::end(kTotalElements));
  for (auto [name, field] : {TextElement{"yfpdm", &F::yfpdm}, TextElement{"yfphm", &F::yfphm},
                             TextElement{"zfrq", &F::zfrq}, TextElement{"zfr", &F::zfr},
                             TextElement{"qmcs", &F::qmcs}, TextElement{"qmz", &F::qmz}})
    ReadText(doc, name, this->*field);
  return 0;
}

int64_t ZV_MxJsfp::ReadGoodsList(XmlDocument& doc, bool oil) {
  if (!doc.FindNextElement("fyxm")) return 0;
  if (!ReadCount(doc, FyxmCount)) return kMxFyxmIndex;
  if (FyxmCount > 0) Fyxm.resize(FyxmCount);
  doc.EnterElement();
  while (doc.FindNextElement("group")) {
    int xh = CrtAtoi(doc.GetAttribute("xh").c_str());
    if (xh < 1 || xh > FyxmCount) return kMxFyxmIndex;
    doc.EnterElement();
    InvoiceItem& line = Fyxm[xh - 1];
    for (const ItemElement& e : kItemElements) ReadText(doc, e.name, line.*(e.field));
    if (oil && IsRefinedOil) {
      if (int64_t code = AddOilLine(line)) return code;
      // A first line that adds nothing ends the refined-oil rules for the whole request.
      if (OilTotals.empty()) IsRefinedOil = false;
    }
    doc.LeaveElement();
  }
  doc.LeaveElement();
  return 0;
}

int64_t ZV_MxJsfp::ReadOtherList(XmlDocument& doc) {
  if (!doc.FindNextElement("qtxm")) return 0;
  if (!ReadCount(doc, QtxmCount)) return kMxQtxmIndex;
  if (QtxmCount > 0) Qtxm.resize(QtxmCount);
  doc.EnterElement();
  while (doc.FindNextElement("group")) {
    int xh = CrtAtoi(doc.GetAttribute("xh").c_str());
    if (xh < 1 || xh > QtxmCount) return kMxQtxmIndex;
    doc.EnterElement();
    OtherItem& line = Qtxm[xh - 1];
    ReadText(doc, "sl", line.sl);
    ReadText(doc, "je", line.je);
    ReadText(doc, "se", line.se);
    doc.LeaveElement();
  }
  doc.LeaveElement();
  return 0;
}

// Tonnes become litres by the goods code's factor; other units count as they stand. The
// quantity counts by its value, so 0.5 of a unit is not lost from the totals.
int64_t ZV_MxJsfp::AddOilLine(const InvoiceItem& line) {
  std::string quantity = line.spsl;
  Trim(quantity);
  CBigDecimal value;
  if (!IsCountedQuantity(quantity, value)) return 0;
  std::string litres = quantity;
  if (line.dw == kTonne) {
    if (int64_t code = ConvertOilQuantity(line.spbm, quantity, litres)) return code;
  }
  return AddOilTotal(line.spbm, litres);
}

// ---- device record

// The record goes to the device in the form its reader gives back: written once from the
// request, read back (trimmed texts, amounts at their stored precision), written again from
// that. Reading the stored record then yields exactly the fields that were signed.
int64_t ZV_MxJsfp::BuildDeviceInvoice(std::string& out) {
  int64_t code = CheckDigitWidths();
  std::string body;
  if (!code) code = WriteRecord(body);
  if (!code) code = TakeStoredForm(body);
  if (!code) code = WriteRecord(body);
  if (code) {
    out.clear();
    return SetResult(code);
  }
  out = std::move(body);
  return SetResult(0);
}

// The invoice's code and number (and for a red invoice those of the invoice it reverses) are
// written digit for digit; one of another width would move every later field of the record.
int64_t ZV_MxJsfp::CheckDigitWidths() const {
  const auto fits = [](const std::string& digits, int width) {
    return width > 0 && digits.size() == static_cast<size_t>(width);
  };
  if (!fits(fpdm, CodeDigits) || !fits(fphm, NumberDigits)) return kMxRecordFieldRefused;
  if (KplxValue == 1 && (!fits(yfpdm, CodeDigits) || !fits(yfphm, NumberDigits)))
    return kMxRecordFieldRefused;
  return 0;
}

int64_t ZV_MxJsfp::WriteRecord(std::string& out) {
  out.clear();
  RecordWriter writer(out);
  RecordHeaderSlots slots;
  slots.Amount22 = hjje;
  slots.Amount34 = hjse;
  slots.Text70 = xhdwsbh;
  slots.Text110 = ghdwsbh;
  slots.Text150 = xhdwsbh;
  WriteRecordHeader(writer, slots, IsRefinedOil ? "001b" : "0000");
  writer.Raw(kBodyMark);
  writer.Amount(jshj);
  if (IsRefinedOil) {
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
  for (auto field : kRecordTexts) writer.LengthText(this->*field);
  writer.LengthText(fppy);
  WriteEmptyTexts(writer, kEmptyTextsAfterFppy);
  for (auto field : kPlatformTexts) writer.LengthText(this->*field);
  WriteEmptyTexts(writer, kEmptyTextsAfterPlatform);
  WriteGoodsTable(writer, FyxmCount, Fyxm);
  WriteOtherTable(writer, QtxmCount, Qtxm);
  return writer.Error();
}

// The signature made at issuing is verified later against the text rebuilt from the stored
// record, so the codec takes its fields back from the record it has just written. A record
// that its own reader cannot read back has a field the request could not fill; it never
// reaches the device.
int64_t ZV_MxJsfp::TakeStoredForm(const std::string& body) {
  char lead[16];
  std::snprintf(lead, sizeof lead, "0000%02x%08x", static_cast<unsigned>(KplxValue & 0x7f),
                static_cast<unsigned>((body.size() + kTrailerChars) / 2));
  const std::string record = lead + body + std::string(kTrailerChars, '0');
  const std::string keptSkm = skm, keptQmz = qmz;
  const std::string keptYfpdm = yfpdm, keptYfphm = yfphm, keptBuyer = ghdwsbh;
  const uint8_t keptStatus = StatusByte;
  const int keptLength = RecordLength;

  RecordReader reader(record.c_str());
  int64_t code = ReadRecordBody(reader);
  if (!code) code = FinishRecord(reader, false);

  // A red invoice's reversed code and number are stored digit for digit; the reader blanks
  // an all-zero code, which the signed text mirrors, but the record must keep its digits.
  if (KplxValue == 1) {
    yfpdm = keptYfpdm;
    yfphm = keptYfphm;
  }
  // A buyer without a tax number reads back empty and signs as zeros either way; the device
  // keeps receiving the zeros the caller sent.
  if (ghdwsbh.empty()) ghdwsbh = keptBuyer;
  skm = keptSkm;
  qmz = keptQmz;
  StatusByte = keptStatus;
  RecordLength = keptLength;
  return code;
}

int64_t ZV_MxJsfp::ParseDeviceInvoice(const char* record) {
  RecordReader reader(record);
  int64_t code = ReadRecordBody(reader);
  if (!code) code = FinishRecord(reader, true);
  return SetResult(code);
}

int64_t ZV_MxJsfp::ReadRecordBody(RecordReader& reader) {
  RecordHeaderSlots slots;
  if (int64_t code = ReadRecordHeader(reader, slots)) return code;
  hjje = slots.Amount22;
  hjse = slots.Amount34;
  xhdwsbh = slots.Text70;
  ghdwsbh = slots.Text110;
  if (IsZeroText(ghdwsbh)) ghdwsbh.clear();
  if (KplxValue == 2) return 0;  // a voided blank paper ends with fphm

  reader.Skip(std::size(kBodyMark) - 1);
  std::string total = reader.Amount(KplxValue == 1 || KplxValue == 4);
  if (reader.Failed()) return kMxRecordLength;
  jshj = std::move(total);
  if (slots.OilMarker != 0) SkipOilBlock(reader);
  for (auto field : kRecordTexts) {
    std::string value = reader.LengthText();
    if (reader.Failed()) return kMxRecordLength;
    this->*field = std::move(value);
  }
  std::string roll = reader.LengthText();
  if (reader.Failed()) return kMxRecordLength;
  fppy = std::move(roll);
  SkipLengthTexts(reader, kEmptyTextsAfterFppy);
  for (auto field : kPlatformTexts) {
    std::string value = reader.LengthText();
    if (reader.Failed()) return kMxRecordLength;
    this->*field = std::move(value);
  }
  SkipLengthTexts(reader, kEmptyTextsAfterPlatform);
  ReadGoodsTable(reader, FyxmCount, Fyxm);
  ReadOtherTable(reader, QtxmCount, Qtxm);
  reader.Skip(2);  // the device's filler byte before skm
  std::string taxCode = reader.Digits(kTrailerChars - 2);
  if (reader.Failed()) return kMxRecordLength;
  skm = std::move(taxCode);
  return 0;
}

// Reads the record into a codec of its own, so that counting a record changes none of the
// invoice fields of the codec that counts; only a record read whole is counted.
int64_t ZV_MxJsfp::CountTaxRates(const char* record) {
  ZV_MxJsfp scratch;
  scratch.CodeDigits = CodeDigits;
  scratch.NumberDigits = NumberDigits;
  RecordReader reader(record);
  int64_t code = scratch.ReadRecordBody(reader);
  if (!code) code = scratch.FinishRecord(reader, false);
  StatusByte = scratch.StatusByte;
  KplxValue = scratch.KplxValue;
  RecordLength = scratch.RecordLength;
  FyxmCount = scratch.FyxmCount;
  QtxmCount = scratch.QtxmCount;
  if (code) return SetResult(code);
  for (const OtherItem& line : scratch.Qtxm) AddTaxRateTotal(line.sl, line.je, line.se, KplxValue);
  return SetResult(0);
}

// ---- signed text and query group

int64_t ZV_MxJsfp::BuildSignData(std::string& out) {
  out = Number12To10(fpdm);
  for (const std::string* text : {&fphm, &kprq, &skm, &sksbbh, &ghdwmc}) out += *text;
  std::string buyer = ghdwsbh;
  out += IsZeroText(buyer) ? std::string(kNoBuyerTaxNumber) : buyer;  // IsZeroText trims
  out += FormatDecimals(hjje, 2);
  out += FormatDecimals(hjse, 2);
  out += FormatDecimals(jshj, 2);
  for (const std::string* text : {&xhdwmc, &xhdwsbh, &skr, &bz}) out += *text;
  // An all-zero reversed code is no reversed invoice: the stored record reads both as empty.
  std::string reversed = yfpdm;
  if (yfpdm.empty() || !IsZeroText(reversed)) {
    out += Number12To10(yfpdm);
    out += yfphm;
  }
  out += (KplxValue == 0 || KplxValue == 1) ? "N" : "Y";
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
  XmlDocument doc;
  AddWithNumber(doc, "group", "xh", Xh);
  doc.EnterElement();
  AddText(doc, "fpdm", Number12To10(fpdm));
  AddText(doc, "fphm", fphm);
  AddText(doc, "fpzt", std::to_string(StatusByte & 0x7f));
  AddText(doc, "ptlx", ptlx);
  AddText(doc, "ptxh", ptxh);
  AddText(doc, "scbz", std::to_string(StatusByte >> 7));
  AddText(doc, "kprq", kprq);
  AddText(doc, "kpsj", kpsj);
  AddText(doc, "tspz", tspz);
  AddText(doc, "sksbbh", sksbbh);
  AddText(doc, "skm", skm);
  for (const TextElement& e : kPartyElements) AddText(doc, e.name, this->*(e.field));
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

  for (const TextElement& e : kTotalElements) AddText(doc, e.name, this->*(e.field));
  AddText(doc, "tzdbh", tzdbh);
  AddText(doc, "yfpdm", Number12To10(yfpdm));
  AddText(doc, "yfphm", yfphm);
  AddText(doc, "zfrq", zfrq);
  AddText(doc, "zfr", zfr);
  AddText(doc, "qmcs", qmcs);
  AddText(doc, "qmz", qmz);
  AddText(doc, "ykfsje", ykfsje);
  doc.LeaveElement();
  out += doc.GetDocumentText();
  return SetResult(0);
}

}  // namespace zv
