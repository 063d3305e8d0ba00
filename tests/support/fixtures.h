// Hand-written device records in tests/data: hex digits with "#" comments and white space.
#pragma once
#include <string>

namespace zvtest {

std::string LoadRecordFixture(const char* name);

}  // namespace zvtest
