// A device record checked against hand-written hex, field by field, so that a field written in
// the wrong place or form is named in the failure.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zvtest {

struct LiteralField {
  const char* name;
  const char* hex;  // the field exactly as the record holds it
};

// The fields laid end to end from the start of `record` make up the whole of it; `position`
// is where the record's first character stands in the stored record (14 for a writer's output).
::testing::AssertionResult RecordHoldsFields(const std::string& record, size_t position,
                                             const std::vector<LiteralField>& fields);

}  // namespace zvtest
