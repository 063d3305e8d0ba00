#include "support/log_reading.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "util/log/log.h"

namespace zvtest {

std::string ReadLogFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Descramble(const std::string& entry) {
  const char* const marker = zv::logdetail::kScrambledMarker;
  const size_t markerSize = std::strlen(marker);
  if (entry.compare(0, markerSize, marker) != 0 || entry.size() < markerSize + 4) return "";
  std::string bytes;
  for (size_t i = markerSize; i + 1 < entry.size(); i += 2)
    bytes += static_cast<char>(std::stoi(entry.substr(i, 2), nullptr, 16));
  const int row = static_cast<unsigned char>(bytes[1]) - 0x30;
  if (bytes[0] != 0x01 || row < 0 || row > 14) return "";
  std::string text;
  for (size_t i = 2; i < bytes.size(); ++i)
    text += static_cast<char>(bytes[i] ^ zv::logdetail::kScrambleRows[row][(i - 2) % 15] ^
                              zv::logdetail::kScrambleMix[(i - 2) % 15]);
  return text;
}

std::string EntryText(const char* text) {
  std::string entry;
  zv::logdetail::AppendEntryText(text, &entry);
  return entry;
}

namespace {

// "YYYY-MM-DD HH:MM:SS.mmm " and eight lower-case hex digits and a space.
bool HasDateHead(const std::string& line) {
  static const char kShape[] = "dddd-dd-dd dd:dd:dd.ddd xxxxxxxx ";
  if (line.size() < sizeof kShape - 1) return false;
  for (size_t i = 0; i + 1 < sizeof kShape; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const bool fits = kShape[i] == 'd'   ? std::isdigit(c) != 0
                      : kShape[i] == 'x' ? std::isdigit(c) || (c >= 'a' && c <= 'f')
                                         : c == static_cast<unsigned char>(kShape[i]);
    if (!fits) return false;
  }
  return true;
}

}  // namespace

std::vector<LogEntry> ParseLogEntries(const std::string& text) {
  std::vector<LogEntry> entries;
  const size_t head = std::strlen("2019-10-11 12:34:56.789 0000abcd ");
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare line break inside: " << line;
    const size_t colon = line.find(" : ", head);
    if (!HasDateHead(line) || colon == std::string::npos) {
      ADD_FAILURE() << "not a whole log line: " << line;
      continue;
    }
    entries.push_back({line.substr(head, colon - head), line.substr(colon + 3)});
  }
  EXPECT_EQ(start, text.size()) << "the last line has no CR LF";
  return entries;
}

std::vector<LogEntry> ReadLogEntries(const std::string& path) { return ParseLogEntries(ReadLogFile(path)); }

std::vector<std::string> TagsOf(const std::vector<LogEntry>& entries) {
  std::vector<std::string> tags;
  for (const LogEntry& e : entries) tags.push_back(e.tag);
  return tags;
}

}  // namespace zvtest
