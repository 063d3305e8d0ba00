#include "support/record_fields.h"

#include <cstring>

namespace zvtest {

::testing::AssertionResult RecordHoldsFields(const std::string& record, size_t position,
                                             const std::vector<LiteralField>& fields) {
  // Past the first difference every later field is off too; the first few say where it starts.
  constexpr int kReported = 3;
  int differences = 0;
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  size_t at = 0;
  for (const LiteralField& field : fields) {
    const size_t width = std::strlen(field.hex);
    const std::string found = at < record.size() ? record.substr(at, width) : std::string();
    if (found != field.hex && differences++ < kReported) {
      result << "\n" << field.name << " at " << position + at << ": \"" << found << "\", expected \""
             << field.hex << "\"";
    }
    at += width;
  }
  if (at != record.size()) {
    ++differences;
    result << "\nthe fields end at " << position + at << ", the record at " << position + record.size();
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return result;
}

}  // namespace zvtest
