// The daily log beside the library. Logging never fails a request and never reports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace zv {

// A plain entry: the tag and the text as they are.
void LogPlain(const char* tag, const char* text);
// A masked and scrambled entry (request XML, response, text to be signed).
void LogScrambled(const char* tag, const char* text);
// The encrypted request as received: only its length and SM3 digest reach the log, since the
// ciphertext under the shared key would reveal what the masked entries hide.
void LogRequestReceived(const char* tag, const char* request);

// Held for the length of one call of an export. The day's file stays open from call to call
// (reopened for a line of another date). At the first line of a call it is checked to be still
// the file at its path, so a log removed or renamed meanwhile is made anew. Where an open file
// holds its folder (Windows) it is closed when the last call in progress ends.
class LogCallScope {
 public:
  LogCallScope();
  ~LogCallScope();
  LogCallScope(const LogCallScope&) = delete;
  LogCallScope& operator=(const LogCallScope&) = delete;
};

namespace logdetail {

// Marks a scrambled text in the log.
extern const char kScrambledMarker[];
// The two constant tables of the scrambling: 15 rows of which 15 columns are used, and one
// row of 15 bytes. Exposed so that support tools and tests can read entries back.
extern const unsigned char kScrambleRows[15][16];
extern const unsigned char kScrambleMix[15];

// True when the text holds a start tag of an element whose content the log masks: a PIN, a
// password, or the plaintext of ysj.
bool NeedsMasking(const char* text, size_t length);
// The row of the next scrambling (0 to 14), drawn from the C run-time generator seeded with the
// time.
int ScrambleRow();
// Appends "FF99011099FF" and the upper-case hex of the row's two leading bytes and of the text
// scrambled with the row, in one pass.
void AppendScrambledText(int row, const unsigned char* text, size_t length, std::string* out);
// Appends the entry text of text: the content of every masked element replaced by "***", then
// scrambled as above with the next row.
void AppendEntryText(const char* text, std::string* out);
// What the log keeps of an encrypted request: "length N sm3 " and its digest in upper hex.
std::string ReceivedRequestText(const char* request);
// The start of a line: date, time, thread, the tag and " : ".
std::string LineHead(const platform::LocalTime& time, unsigned long threadId, const char* tag);
// prefix + "_YYYY-MM-DD.log"
std::string LogFileName(const std::string& prefix, const platform::LocalTime& date);
// The folder of a module path (separator included), empty unless the file is ours.
std::string LibraryFolderOf(const std::string& modulePath);
// Deletes the first file in name order when the folder holds eight or more with the prefix,
// among the first 1001 it lists. True when a file was deleted.
bool PruneFolder(const std::string& folder, const std::string& prefix);

// The log of one library file: its folder, the one-time set-up, the daily file. The process
// holds one, found from its own module; tests make their own over a scratch folder.
class LogSite {
 public:
  // locateModule gives the full path of the library file (empty when unknown); it is asked
  // once. clock gives the local time of each line.
  explicit LogSite(std::function<std::string()> locateModule,
                   std::function<platform::LocalTime()> clock = &platform::Now)
      : locateModule_(std::move(locateModule)), clock_(std::move(clock)) {}
  ~LogSite();
  LogSite(const LogSite&) = delete;
  LogSite& operator=(const LogSite&) = delete;

  // Finds the library's folder, once.
  void InitDllFolder();
  // Whether lines can be written here at all (the set-up is made on the first question).
  bool CanLog();

  // The line's text after " : ", CR LF included, follows HeadSlot(tag) bytes of room at the
  // start of *line; the head is written there at the moment of writing, and the line goes to
  // the file of that moment's date.
  static size_t HeadSlot(const char* tag);
  void WriteLine(const char* tag, std::string* line);
  // A plain line: the tag and the text as they are.
  void WritePlain(const char* tag, const char* text);
  void BeginCall();
  void EndCall();

 private:
  // The one-time set-up: the log folder and the prefix, the folder made (one level) where it is
  // missing, and the oldest file pruned once the folder holds eight.
  bool SetUp();
  void InitLogFolder();
  void CreateLogFolder();
  void PruneLogFiles();
  platform::FileHandle FileOf(const platform::LocalTime& now);
  bool FitsSizeLimit(platform::FileHandle file, size_t bytes) const;
  void Append(platform::FileHandle file, std::string* line);
  void CloseFile();
  // A line written outside any call is a call of its own.
  void AfterLine();

  std::function<std::string()> locateModule_;
  std::function<platform::LocalTime()> clock_;
  std::string libraryFolder_;
  std::string logFolder_;
  std::string prefix_;
  bool located_ = false;
  bool setUp_ = false;
  bool pruned_ = false;
  // The day's file, held open between lines.
  platform::FileHandle file_ = platform::kNoFile;
  platform::FileId fileId_;
  std::string filePath_;
  platform::LocalTime openedFor_{};
  // Set when a call begins (and after a line outside any call): its first line checks that the
  // open file is still the one at its path and reads the file-size limit.
  bool checkFile_ = true;
  uint64_t sizeLimit_ = platform::kNoSizeLimit;
  // The last line written was cut and stays in the file without its end.
  bool lineEndOwed_ = false;
  int callsInProgress_ = 0;
};

}  // namespace logdetail
}  // namespace zv
