// Bounded reads of the fields of a device record text (hex digits, positions in characters).
// A field that starts beyond the end of the text reads as empty (0 for numbers, zero with its
// decimals for amounts); a field cut by the end reads only the characters there are. Nothing
// ever reads past the text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// How a field's characters become its text.
enum class FieldEncoding {
  kText,     // the characters as they stand, trailing white space removed
  kDec,      // hex number in decimal digits
  kName,     // GBK bytes, cut at the first zero byte, spaces trimmed
  kAmount2,  // hex number of fen with 2 decimals
  kAmount5,  // hex number with 5 decimals (tax rates, refined-oil quantities)
};

class RecordText {
 public:
  explicit RecordText(std::string_view text) : text_(text) {}

  size_t size() const { return text_.size(); }
  // At most width characters from at, as they are.
  std::string Raw(size_t at, size_t width) const;
  std::string Text(size_t at, size_t width) const;
  std::string Dec(size_t at, size_t width) const;
  uint64_t Num(size_t at, size_t width) const;
  std::string Name(size_t at, size_t width) const;
  std::string Amount(size_t at, size_t width, int decimals) const;
  std::string Read(size_t at, size_t width, FieldEncoding encoding) const;

 private:
  std::string_view text_;
};

// One row of a record layout: offset, width, encoding, field.
template <typename Record>
struct RecordField {
  size_t at;
  size_t width;
  FieldEncoding encoding;
  std::string Record::*field;
};

// Reads every field of a layout whose offsets count from base.
template <typename Record, size_t N>
void ReadFields(const RecordText& text, size_t base, const RecordField<Record> (&layout)[N],
                Record* out) {
  for (const RecordField<Record>& row : layout)
    out->*row.field = text.Read(base + row.at, row.width, row.encoding);
}

}  // namespace zv
