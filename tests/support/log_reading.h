// Reading back what the library wrote to its log: the lines of a file and the scrambled texts.
#pragma once
#include <string>
#include <vector>

namespace zvtest {

struct LogEntry {
  std::string tag;
  std::string text;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadLogFile(const std::string& path);
// The text an entry scrambled ("FF99011099FF" and hex); empty when it is not one.
std::string Descramble(const std::string& entry);
// The entry text that the log writes for text, alone.
std::string EntryText(const char* text);
// The entries of a log's text. Each line must be whole: a date head, " : " after the tag and CR LF
// at its end, with no other line break in it; a failure is added for each that is not.
std::vector<LogEntry> ParseLogEntries(const std::string& text);
// The entries of a log file, as above.
std::vector<LogEntry> ReadLogEntries(const std::string& path);
// The tags of entries, in their order.
std::vector<std::string> TagsOf(const std::vector<LogEntry>& entries);

}  // namespace zvtest
