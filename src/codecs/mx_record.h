// Bounded cursor and appender over device invoice records (hex text, two characters a byte).
// Every read stays inside the text and inside the limit the record's own length sets; a read
// that would cross it fails the cursor for good, and the codec answers a record-length error.
// Every write that the record cannot hold (a wider amount, a text over 255 bytes, a count the
// field cannot carry) is refused, so nothing shifted or overflowing ever reaches the device.
// A codec names the length-prefixed texts of its record in one table of rows; the loops here
// read and write every such table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

class RecordReader {
 public:
  explicit RecordReader(const char* text);  // zero-terminated; null reads as empty

  const char* Text() const { return text_; }
  // The text's length, but at most `most`: a query answer holds thousands of records and each
  // reader only needs its own, so the text is measured no further than asked (measuring the
  // whole rest for every record made a walk over the answer quadratic).
  size_t TextLengthUpTo(size_t most);
  size_t Position() const { return position_; }
  size_t Limit() const { return limit_; }
  // Narrows the readable part to [0, limit); never widens it beyond the text.
  void SetLimit(size_t limit);
  bool Failed() const { return failed_; }
  // True when count more characters can be read; fails the cursor otherwise.
  bool Require(size_t count);

  std::string Digits(size_t count);  // characters as they are
  // The Into readers write into a field's own memory, and leave it as it was when they fail.
  void DigitsInto(size_t count, std::string& field);
  // HexToAmount of count characters; "-" in front when negative and the amount is not zero.
  std::string Amount(bool negative, int decimals = 2, size_t count = 12);
  void FixedTextInto(size_t bytes, std::string& field);
  // One length byte N, then N bytes; the text is left as it was when the read fails.
  void LengthTextInto(std::string& text);
  void SkipLengthText();
  // Steps over count length-prefixed texts with the checks of reading them; false when one of
  // them does not fit.
  bool SkipLengthTexts(size_t count);
  int32_t Hex(size_t count);            // strtol base 16 of count (at most 8) characters
  void Skip(size_t count);

 private:
  const char* text_;
  size_t measured_ = 0;  // characters known to precede the terminating zero
  bool ended_ = false;   // the terminating zero was found at measured_
  bool limited_ = false; // SetLimit was called; before that the whole text is readable
  size_t limit_ = 0;
  size_t position_ = 0;
  bool failed_ = false;
};

// The 4-character count of a record table, and lines sized to it. A count the rest of the
// record cannot hold (minLineChars a line at least) is a length error before any line is
// allocated. False when no line is to be read.
template <class Line>
bool ReadTableCount(RecordReader& reader, size_t minLineChars, int& count,
                    std::vector<Line>& lines) {
  lines.clear();
  int32_t read = reader.Hex(4);
  if (reader.Failed()) return false;
  count = read;
  if (count <= 0 || !reader.Require(static_cast<size_t>(count) * minLineChars)) return false;
  lines.resize(count);
  return true;
}

// Assigns a field only while the cursor holds: a failed read leaves the previous value.
void Take(const RecordReader& reader, std::string& field, std::string value);

// How one length-prefixed text travels between a field and the record.
enum class TextRole : uint8_t {
  kField,      // written from the field, read into it
  kWriteOnly,  // written from the field, stepped over on reading: the record holds it twice
  kEmpty,      // written empty, stepped over on reading whatever length the record gives it
  // A total the record keeps unsigned: written without its leading minus, read back with one
  // in front for a red invoice, zero included.
  kUnsignedTotal,
};

// The row of a text that the record keeps empty (kEmpty): it has no field.
struct EmptyText {};
constexpr EmptyText kEmptyText{};

// One row of a table of length-prefixed texts, in record order. A plain member pointer is a
// kField row.
template <class Owner>
struct LengthTextRow {
  constexpr LengthTextRow(std::string Owner::*field, TextRole role = TextRole::kField)
      : field(field), role(role) {}
  constexpr LengthTextRow(EmptyText) : field(nullptr), role(TextRole::kEmpty) {}

  std::string Owner::*field;
  TextRole role;
};

// Reads the texts of a table in its order into owner's fields, stepping over the rows that
// are not read. Stops at the first text that does not fit the record: false, with the fields
// read so far kept and the rest as they were. red: the invoice is of kind 1 or 4.
template <class Owner, size_t N>
bool ReadLengthTexts(RecordReader& reader, Owner& owner, const LengthTextRow<Owner> (&rows)[N],
                     bool red = false) {
  for (const LengthTextRow<Owner>& row : rows) {
    if (row.role == TextRole::kEmpty || row.role == TextRole::kWriteOnly) {
      reader.SkipLengthText();
    } else {
      reader.LengthTextInto(owner.*row.field);
    }
    if (reader.Failed()) return false;
    if (row.role == TextRole::kUnsignedTotal && red) (owner.*row.field).insert(0, 1, '-');
  }
  return true;
}

// Steps over the texts of a table with the checks of reading them, when none is needed.
template <class Owner, size_t N>
bool SkipLengthTexts(RecordReader& reader, const LengthTextRow<Owner> (&)[N]) {
  return reader.SkipLengthTexts(N);
}

class RecordWriter {
 public:
  explicit RecordWriter(std::string& out) : out_(out) {}

  // The first refusal (a codec code), 0 while everything fitted. After a refusal nothing more
  // is appended.
  int64_t Error() const { return error_; }
  void Refuse(int64_t code);

  void Raw(const std::string& text);     // digits, dates, constants as they are
  // AmountToHex (sign dropped); refused when the value needs more than width characters.
  void Amount(const std::string& amount, int decimals = 2, int width = 12);
  void FixedText(const std::string& text, int bytes);  // TextToHexPadded
  void LengthText(const std::string& text);            // refused above 255 bytes
  void UnsignedLengthText(const std::string& text);    // without a leading minus
  // "%04x"; refused with code when negative or above 0xffff.
  void Count(int64_t count, int64_t code);
  // The count of a table as Count, refused with code too when the table holds another number
  // of lines. Returns the lines to write: those that both the count and the table hold.
  size_t TableCount(int count, size_t lines, int64_t code);
  // "%02x"; refused with code when negative or above 0xff.
  void Byte(int64_t value, int64_t code);

 private:
  std::string& out_;
  int64_t error_ = 0;
};

// Writes the texts of a table in its order from owner's fields.
template <class Owner, size_t N>
void WriteLengthTexts(RecordWriter& writer, const Owner& owner,
                      const LengthTextRow<Owner> (&rows)[N]) {
  for (const LengthTextRow<Owner>& row : rows) {
    switch (row.role) {
      case TextRole::kField:
      case TextRole::kWriteOnly:
        writer.LengthText(owner.*row.field);
        break;
      case TextRole::kEmpty:
        writer.LengthText(std::string());
        break;
      case TextRole::kUnsignedTotal:
        writer.UnsignedLengthText(owner.*row.field);
        break;
    }
  }
}

}  // namespace zv
