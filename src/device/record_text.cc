#include "device/record_text.h"

#include "util/text/convert.h"

namespace zv {

namespace {
// The converters take a count of int; record widths are far below its range, and a width
// beyond the text is cut by the copy anyway.
int AsCount(const std::string& field) { return static_cast<int>(field.size()); }
}  // namespace

std::string RecordText::Raw(size_t at, size_t width) const {
  if (at >= text_.size()) return std::string();
  return std::string(text_.substr(at, width));
}

std::string RecordText::Text(size_t at, size_t width) const {
  std::string field = Raw(at, width);
  TrimRight(field);
  return field;
}

std::string RecordText::Dec(size_t at, size_t width) const {
  const std::string field = Raw(at, width);
  return HexToDecText(field.c_str(), AsCount(field));
}

uint64_t RecordText::Num(size_t at, size_t width) const {
  const std::string field = Raw(at, width);
  return HexToUInt64(field.c_str(), AsCount(field));
}

std::string RecordText::Name(size_t at, size_t width) const {
  const std::string field = Raw(at, width);
  return HexToText(field.c_str(), AsCount(field));
}

// An empty field still reads as zero with its decimals ("0.00"): HexToAmount of an empty text.
std::string RecordText::Amount(size_t at, size_t width, int decimals) const {
  const std::string field = Raw(at, width);
  return HexToAmount(field.c_str(), decimals, AsCount(field));
}

std::string RecordText::Read(size_t at, size_t width, FieldEncoding encoding) const {
  switch (encoding) {
    case FieldEncoding::kText: return Text(at, width);
    case FieldEncoding::kDec: return Dec(at, width);
    case FieldEncoding::kName: return Name(at, width);
    case FieldEncoding::kAmount2: return Amount(at, width, 2);
    case FieldEncoding::kAmount5: return Amount(at, width, 5);
  }
  return std::string();
}

}  // namespace zv
