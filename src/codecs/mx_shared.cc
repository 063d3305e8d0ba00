// Free helpers of the codecs: the tonnes-to-litres conversion of refined oil, the extraction
// code of electronic invoices, the XML element steps and the qtxm table of the codecs that
// carry one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/big_decimal.h"
#include "codecs/mx_function.h"
#include "codecs/mx_messages.h"
#include "codecs/mx_record.h"
#include "platform/platform.h"
#include "util/text/crt.h"
#include "util/xml/xml_document.h"

namespace zv {
namespace {

// Litres per tonne of the oil the goods code names (its ninth character, and for the
// ninth character 2 its eleventh); null when the code names none.
const char* OilFactor(const std::string& goodsCode) {
  if (goodsCode.size() < 9) return nullptr;
  switch (goodsCode[8]) {
    case '1': return "1388";
    case '2':
      if (goodsCode.size() < 11) return nullptr;
      if (goodsCode[10] == '1') return "1246";
      if (goodsCode[10] == '2') return "1176";
      return nullptr;
    case '3': return "1176";
    case '4': return "1015";
    case '5': return "1385";
    case '6': return "1282";
    case '7': return "1126";
    default: return nullptr;
  }
}

constexpr size_t kCodeLength = 8;
// 252 = 28 x 9: bytes from 252 up are drawn again so that the nine values stay equally likely.
constexpr unsigned kUnbiasedLimit = 252;
constexpr int kMaxRandomDraws = 16;
constexpr size_t kOtherLineMinChars = 3 * 2;  // three length bytes at least
const LengthTextRow<OtherItem> kOtherLineTexts[] = {&OtherItem::sl, &OtherItem::je,
                                                     &OtherItem::se};
constexpr size_t kOilEntryChars = 64;

}  // namespace

int64_t ConvertOilQuantity(const std::string& goodsCode, const std::string& quantity,
                           std::string& out) {
  out = "0";
  const char* factorText = OilFactor(goodsCode);
  if (!factorText) return 0;
  CBigDecimal amount, factor, litres;
  if (!amount.Parse(quantity)) return kMxOilQuantity;
  factor.Parse(factorText);
  if (!amount.Multiply(litres, factor)) return kMxOilQuantity;
  litres.ToString(out);
  return 0;
}

bool MakeRandomCode(std::string& out) {
  out.clear();
  std::string code;
  unsigned char pool[32];
  size_t used = sizeof pool;
  int draws = 0;
  while (code.size() < kCodeLength) {
    if (used == sizeof pool) {
      if (draws++ == kMaxRandomDraws || !platform::RandomBytes(pool, sizeof pool)) return false;
      used = 0;
    }
    unsigned value = pool[used++];
    if (value >= kUnbiasedLimit) continue;
    char base = code.size() % 2 == 0 ? 'A' : '0';
    code.push_back(static_cast<char>(base + value % 9));
  }
  out = code;
  return true;
}

void ReadText(XmlDocument& doc, const char* name, std::string& field) {
  if (doc.FindNextElement(name)) field = doc.GetElementText();
}

void ReadTexts(XmlDocument& doc, ZV_MxFunction& codec, const FieldElement* begin,
               const FieldElement* end) {
  for (const FieldElement* e = begin; e != end; ++e) ReadText(doc, e->name, codec.*(e->field));
}

void AddText(XmlAppender& doc, const char* name, const std::string& text) {
  doc.AddElement(name, text.c_str());
}

void AddWithNumber(XmlAppender& doc, const char* name, const char* attribute, int64_t value) {
  doc.AddElement(name);
  doc.SetAttribute(attribute, std::to_string(value).c_str());
}

size_t LinesOf(int count, size_t listSize) {
  return count > 0 ? std::min(static_cast<size_t>(count), listSize) : 0;
}

int64_t ReadOtherList(XmlDocument& doc, int limit, int64_t tooMany, int& count,
                      std::vector<OtherItem>& lines) {
  if (!doc.FindNextElement("qtxm")) return 0;
  return ReadRequestGroups(doc, limit, tooMany, kMxQtxmIndex, count, lines,
                           [&doc](OtherItem& line) -> int64_t {
                             ReadText(doc, "sl", line.sl);
                             ReadText(doc, "je", line.je);
                             ReadText(doc, "se", line.se);
                             return 0;
                           });
}

void ReadOtherTable(RecordReader& reader, int& count, std::vector<OtherItem>& lines) {
  if (!ReadTableCount(reader, kOtherLineMinChars, count, lines)) return;
  for (OtherItem& line : lines) {
    if (!ReadLengthTexts(reader, line, kOtherLineTexts)) return;
  }
}

void WriteOtherTable(RecordWriter& writer, int count, const std::vector<OtherItem>& lines) {
  const size_t written = writer.TableCount(count, lines.size(), kMxQtxmIndex);
  for (size_t i = 0; i < written; ++i) WriteLengthTexts(writer, lines[i], kOtherLineTexts);
}

void SkipOilBlock(RecordReader& reader) {
  int32_t entries = reader.Hex(2);
  if (entries < 0) {
    reader.Require(SIZE_MAX);  // a negative entry count has no layout: the cursor fails
    return;
  }
  reader.Skip(2);
  reader.Skip(static_cast<size_t>(entries) * kOilEntryChars);
}

}  // namespace zv
