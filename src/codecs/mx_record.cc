#include "codecs/mx_record.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "codecs/mx_messages.h"
#include "util/text/convert.h"
#include "util/text/crt.h"

namespace zv {

namespace {

// A field of hex digits alone, as strtol base 16 reads it, or -1 for any other field: a record
// holds its lengths and counts this way, and strtol's general steps cost more than the digits.
// Seven digits stay below strtol's cap.
int32_t PlainHexValue(const char* field, size_t count) {
  if (count == 0 || count > 7) return -1;
  int32_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    const int digit = HexDigitValue(field[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

RecordReader::RecordReader(const char* text) : text_(text ? text : "") {}

// strnlen reads no byte past the terminating zero, so the text is measured only as far as asked.
size_t RecordReader::TextLengthUpTo(size_t most) {
  if (!ended_ && measured_ < most) {
    const size_t found = strnlen(text_ + measured_, most - measured_);
    measured_ += found;
    if (measured_ < most) ended_ = true;
  }
  return measured_ < most ? measured_ : most;
}

void RecordReader::SetLimit(size_t limit) {
  limit_ = TextLengthUpTo(limit);
  limited_ = true;
}

bool RecordReader::Require(size_t count) {
  if (failed_) return false;
  if (!limited_) limit_ = TextLengthUpTo(position_ + count < position_ ? SIZE_MAX : position_ + count);
  if (position_ > limit_ || count > limit_ - position_) failed_ = true;
  return !failed_;
}

std::string RecordReader::Digits(size_t count) {
  if (!Require(count)) return std::string();
  std::string digits(text_ + position_, count);
  position_ += count;
  return digits;
}

void RecordReader::DigitsInto(size_t count, std::string& field) {
  if (!Require(count)) return;
  field.assign(text_ + position_, count);
  position_ += count;
}

std::string RecordReader::Amount(bool negative, int decimals, size_t count) {
  // HexToAmount reads a count of 0 as "the whole text", which would run past the record.
  if (count == 0) failed_ = true;
  if (!Require(count)) return std::string();
  std::string amount = HexToAmount(text_ + position_, decimals, static_cast<int>(count));
  position_ += count;
  if (negative && !IsZeroText(amount)) amount.insert(0, 1, '-');
  return amount;
}

void RecordReader::FixedTextInto(size_t bytes, std::string& field) {
  if (!Require(2 * bytes)) return;
  HexToTextInto(text_ + position_, static_cast<int>(2 * bytes), field);
  position_ += 2 * bytes;
}

void RecordReader::LengthTextInto(std::string& text) {
  int32_t bytes = Hex(2);
  if (failed_ || bytes < 0) {
    failed_ = true;
    return;
  }
  FixedTextInto(static_cast<size_t>(bytes), text);
}

void RecordReader::SkipLengthText() {
  int32_t bytes = Hex(2);
  if (failed_ || bytes < 0) {
    failed_ = true;
    return;
  }
  Skip(2 * static_cast<size_t>(bytes));
}

bool RecordReader::SkipLengthTexts(size_t count) {
  for (size_t i = 0; i < count && !failed_; ++i) SkipLengthText();
  return !failed_;
}

int32_t RecordReader::Hex(size_t count) {
  if (count > 8 || !Require(count)) {
    failed_ = true;
    return 0;
  }
  const int32_t plain = PlainHexValue(text_ + position_, count);
  // The field is copied out: strtol would otherwise run on into the hex digits after it.
  char field[9] = {};
  if (plain < 0) std::memcpy(field, text_ + position_, count);
  position_ += count;
  return plain >= 0 ? plain : CrtStrtol16(field);
}

void RecordReader::Skip(size_t count) {
  if (Require(count)) position_ += count;
}

void Take(const RecordReader& reader, std::string& field, std::string value) {
  if (!reader.Failed()) field = std::move(value);
}

void RecordWriter::Refuse(int64_t code) {
  if (!error_) error_ = code;
}

void RecordWriter::Raw(const std::string& text) {
  if (!error_) out_ += text;
}

namespace {

// The integer of implied decimals that the amount conversion reads from an amount text: one
// leading '-' dropped, the fraction padded or cut to the decimals, the point removed.
std::string ImpliedDecimalDigits(std::string amount, int decimals) {
  Trim(amount);
  if (!amount.empty() && amount[0] == '-') amount.erase(0, 1);
  const size_t fraction = static_cast<size_t>(decimals < 0 ? 0 : decimals);
  const size_t point = amount.find('.');
  if (point == std::string::npos) return amount.append(fraction, '0');
  const size_t given = amount.size() - point - 1;
  if (given < fraction) amount.append(fraction - given, '0');
  if (given > fraction) amount.resize(point + 1 + fraction);
  return amount.erase(point, 1);
}

// True when the conversion's reading of digits (as _atoi64 reads it) is a value that width hex
// characters hold. A value beyond 64 bits would be written saturated and a second sign as a
// two's complement, both of which can still fit the width, so they are caught here by value.
bool FitsHexField(const std::string& digits, int width) {
  size_t i = 0;
  while (i < digits.size() && IsCrtSpace(static_cast<unsigned char>(digits[i]))) ++i;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  uint64_t value = 0;
  for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(digits[i] - '0');
    if (value > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) return false;
    value = value * 10 + digit;
  }
  if (negative && value != 0) return false;
  return width >= 16 || (width > 0 && (value >> (4 * width)) == 0);
}

}  // namespace

void RecordWriter::Amount(const std::string& amount, int decimals, int width) {
  if (!FitsHexField(ImpliedDecimalDigits(amount, decimals), width)) {
    return Refuse(kMxRecordFieldRefused);
  }
  std::string hex = AmountToHex(amount, decimals, width);
  if (hex.size() > static_cast<size_t>(width)) return Refuse(kMxRecordFieldRefused);
  Raw(hex);
}

void RecordWriter::FixedText(const std::string& text, int bytes) {
  Raw(TextToHexPadded(text, bytes));
}

void RecordWriter::LengthText(const std::string& text) {
  if (text.size() > 0xff) return Refuse(kMxRecordFieldRefused);
  Raw(TextToHexWithLength(text));
}

void RecordWriter::UnsignedLengthText(const std::string& text) {
  std::string total = text;
  Trim(total);
  if (!total.empty() && total[0] == '-') total.erase(0, 1);
  LengthText(total);
}

void RecordWriter::Count(int64_t count, int64_t code) {
  if (count < 0 || count > 0xffff) return Refuse(code);
  char field[8];
  std::snprintf(field, sizeof field, "%04x", static_cast<unsigned>(count));
  Raw(field);
}

size_t RecordWriter::TableCount(int count, size_t lines, int64_t code) {
  Count(count, code);
  if (count > 0 && static_cast<size_t>(count) != lines) Refuse(code);
  return count > 0 ? std::min(static_cast<size_t>(count), lines) : 0;
}

void RecordWriter::Byte(int64_t value, int64_t code) {
  if (value < 0 || value > 0xff) return Refuse(code);
  char field[4];
  std::snprintf(field, sizeof field, "%02x", static_cast<unsigned>(value));
  Raw(field);
}

}  // namespace zv
