/*
 * Joins a record file's lines into one unbroken string, dropping comments, blanks and carriage
 * returns; an unreadable file records a test failure and gives an empty record.
 */
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zvtest {

std::string LoadRecordFixture(const char* name) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::string record, line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    for (char c : line)
      if (c != ' ' && c != '\t' && c != '\r') record += c;
  }
  return record;
}

}  // namespace zvtest
