// The daily log: one file per local day in _zovoclog beside the library's own file.
#include "util/log/log.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "util/text/convert.h"
#include "util/text/crt.h"
#include "util/crypto/sm3.h"

namespace zv {
namespace logdetail {

const char kScrambledMarker[] = "FF99011099FF";

const unsigned char kScrambleRows[15][16] = {
    {0xC9, 0xA1, 0x6C, 0xCA, 0x53, 0xC4, 0x48, 0x02, 0x58, 0x09, 0x7C, 0xA9, 0x02, 0x04, 0xAC, 0xF9},
    {0x4B, 0x0A, 0xD5, 0xF1, 0x90, 0x13, 0x65, 0xE4, 0x8F, 0x4B, 0x50, 0xD0, 0xAA, 0x54, 0x5E, 0x81},
    {0x61, 0x2C, 0x68, 0xAD, 0xC3, 0x04, 0xB3, 0xFA, 0x27, 0xC1, 0xCE, 0xAD, 0xED, 0xDA, 0x51, 0x52},
    {0xFA, 0xF0, 0xAF, 0x2F, 0x9C, 0xA4, 0xD6, 0xF4, 0xB4, 0xA9, 0x6D, 0xD6, 0x33, 0xE5, 0xCF, 0x2A},
    {0x96, 0x6B, 0xE1, 0xD4, 0xBA, 0x48, 0xAF, 0x8F, 0xA4, 0x7D, 0x04, 0xAD, 0xDA, 0x98, 0xC5, 0xD4},
    {0x9A, 0xAE, 0x5B, 0x6F, 0x8E, 0x85, 0x51, 0xF5, 0xBE, 0xE8, 0xA3, 0x35, 0x90, 0x04, 0xCA, 0x5A},
    {0x7E, 0x43, 0xE3, 0xCA, 0xEF, 0x32, 0x65, 0xC7, 0x36, 0x87, 0xE9, 0xC4, 0xA9, 0xAF, 0xF4, 0x6A},
    {0xFE, 0x46, 0x90, 0x22, 0xED, 0x40, 0xD8, 0x04, 0x6D, 0x33, 0x12, 0x77, 0xC8, 0x82, 0x61, 0x57},
    {0xA2, 0x6E, 0x72, 0x3E, 0x74, 0x80, 0x5E, 0xE5, 0x6E, 0x86, 0xAD, 0x81, 0x06, 0xA0, 0xDB, 0x9B},
    {0xD9, 0x10, 0xD2, 0xE3, 0x2D, 0x60, 0xC2, 0x2E, 0x1D, 0x73, 0x51, 0x2A, 0x19, 0x2A, 0x41, 0x13},
    {0x30, 0xB8, 0x0A, 0x0F, 0x11, 0xB8, 0xA1, 0x0C, 0x4C, 0x2D, 0x82, 0x90, 0xC3, 0x29, 0xAF, 0x7B},
    {0x97, 0xE7, 0xD5, 0x4B, 0x99, 0x09, 0x14, 0xBB, 0xB5, 0x86, 0x7C, 0xF6, 0xA9, 0x6C, 0x46, 0x08},
    {0x57, 0x45, 0x4E, 0xD6, 0x2F, 0x7E, 0x6A, 0xB0, 0xD6, 0xFC, 0x60, 0x5E, 0x12, 0xE0, 0x45, 0xD5},
    {0x3B, 0x2B, 0xF7, 0x1B, 0x14, 0xBB, 0x69, 0xF1, 0x45, 0xAA, 0x97, 0x47, 0xA1, 0x1F, 0x36, 0x57},
    {0xFB, 0x0D, 0x29, 0x23, 0x67, 0x22, 0xEC, 0x97, 0x45, 0x44, 0x0D, 0xA1, 0xAE, 0xB2, 0xE5, 0x15},
};
const unsigned char kScrambleMix[15] = {0xC1, 0xE3, 0x18, 0xD2, 0x30, 0xA6, 0xB0, 0xB5,
                                        0x1C, 0x50, 0xC2, 0xB8, 0x57, 0xED, 0x27};

namespace {

constexpr size_t kRowCount = 15;
constexpr size_t kLogPathSize = 260;  // every path of the log, its NUL included
constexpr char kLogFolderName[] = "_zovoclog";
constexpr char kLogPrefix[] = "zovoc";
constexpr char kMask[] = "***";
// Written in binary: CR LF on every system, as the text mode of Windows would write it.
constexpr char kLineEnd[] = "\r\n";
// "YYYY-MM-DD HH:MM:SS.mmm " and "%08x " of a 32-bit thread id, the head before the tag.
constexpr size_t kTimeAndThreadSize = 24 + 9;
// Seven elements carry device or certificate PINs (sksbkl, certpwd and zskl the current ones,
// ykl/xkl and yzskl/xzskl the old and new ones); ysj is the plaintext that the data-encryption
// request asks the device to protect.
constexpr const char* kMaskedElements[] = {"sksbkl", "certpwd", "ykl",   "xkl",
                                           "zskl",   "yzskl",   "xzskl", "ysj"};

// The file of the library as shipped; a renamed copy writes no log.
#if defined(_WIN32)
constexpr char kLibraryFileName[] = "QEVOR_ZOVOC.dll";
#else
constexpr char kLibraryFileName[] = "libQEVOR_ZOVOC.so";
#endif

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Position of the next end tag "</name>" (white space allowed before '>') at or after from.
size_t FindEndTag(const std::string& text, const std::string& name, size_t from) {
  const std::string open = "</" + name;
  for (size_t at = text.find(open, from); at != std::string::npos; at = text.find(open, at + 1)) {
    size_t next = at + open.size();
    while (next < text.size() && IsXmlSpace(text[next])) ++next;
    if (next < text.size() && text[next] == '>') return at;
  }
  return std::string::npos;
}

// One element name over the whole text. '<', '>' and '/' never occur inside a GBK character,
// so the byte search cannot stop in the middle of one.
std::string MaskElement(const std::string& text, const std::string& name) {
  const std::string open = "<" + name;
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t at = text.find(open, pos);
    if (at == std::string::npos) break;
    const size_t after = at + open.size();
    // Only "<name>" and "<name ...>" start the element; "<name/>" and "<names>" do not.
    if (after >= text.size() || (text[after] != '>' && !IsXmlSpace(text[after]))) {
      out.append(text, pos, after - pos);
      pos = after;
      continue;
    }
    const size_t close = text.find('>', after);
    if (close == std::string::npos) {  // an unfinished start tag: its rest may hold the value
      out.append(text, pos, after - pos).append(kMask);
      return out;
    }
    out.append(text, pos, close + 1 - pos);
    pos = close + 1;
    if (text[close - 1] == '/') continue;  // <name attr="..."/> has no content
    const size_t end = FindEndTag(text, name, pos);
    if (end == std::string::npos) {
      if (pos < text.size()) out.append(kMask);
      return out;
    }
    if (end > pos) out.append(kMask);
    pos = end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string FileNameOf(const std::string& path, size_t* cut) {
  *cut = path.rfind(platform::PathSeparator());
  return *cut == std::string::npos ? std::string() : path.substr(*cut + 1);
}

bool SameFileName(const std::string& a, const char* b) {
#if defined(_WIN32)
  // Windows file names do not depend on the case of ASCII letters.
  return a.size() == std::strlen(b) && EqualsIgnoringAsciiCase(a.c_str(), b);
#else
  return a == b;
#endif
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == platform::PathSeparator()) return folder + name;
  return folder + platform::PathSeparator() + name;
}

// Whether text[0..length) starts with "<name>" or "<name" and white space: the start tags
// that MaskElement acts on.
bool IsMaskedStartTag(const char* text, size_t length) {
  for (const char* name : kMaskedElements) {
    size_t i = 0;
    while (name[i] != '\0' && i + 1 < length && text[i + 1] == name[i]) ++i;
    if (name[i] == '\0' && i + 1 < length && (text[i + 1] == '>' || IsXmlSpace(text[i + 1]))) return true;
  }
  return false;
}

// The first letters of the masked names: most tags of a text start with another letter.
constexpr std::array<bool, 256> kMaskedFirstLetters = [] {
  std::array<bool, 256> first{};
  for (const char* name : kMaskedElements) first[static_cast<unsigned char>(name[0])] = true;
  return first;
}();

}  // namespace

bool NeedsMasking(const char* text, size_t length) {
  const char* const end = text + length;
  for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, '<', end - at))) != nullptr; ++at) {
    if (at + 1 < end && kMaskedFirstLetters[static_cast<unsigned char>(at[1])] &&
        IsMaskedStartTag(at, static_cast<size_t>(end - at)))
      return true;
  }
  return false;
}

namespace {

// The content of every PIN and password element (and of ysj) replaced by "***", in a text known
// to hold a start tag of one.
std::string MaskElements(std::string masked) {
  for (const char* name : kMaskedElements) {
    if (masked.find(std::string("<") + name) != std::string::npos) masked = MaskElement(masked, name);
  }
  return masked;
}

}  // namespace

int ScrambleRow() {
  // Seeded with the time in seconds: texts scrambled within one second share their row. The
  // seed is the thread's one C run-time generator state, which later draws continue from.
  CrtSrand(static_cast<uint32_t>(std::time(nullptr)));
  return CrtRand() % static_cast<int>(kRowCount);
}

namespace {

// The two upper-case hex digits of every byte value, as they lie in memory.
const std::array<uint16_t, 256>& HexPairs() {
  static const std::array<uint16_t, 256> kPairs = [] {
    static const char kDigits[] = "0123456789ABCDEF";
    std::array<uint16_t, 256> pairs{};
    for (size_t byte = 0; byte < 256; ++byte) {
      const char digits[2] = {kDigits[byte >> 4], kDigits[byte & 0x0F]};
      std::memcpy(&pairs[byte], digits, 2);
    }
    return pairs;
  }();
  return kPairs;
}

// Writes the hex of count bytes of text, each XOR its key byte; returns the end of the hex.
char* PutScrambledHex(const unsigned char* text, const unsigned char* key, size_t count, char* hex,
                      const uint16_t* pairs) {
  for (size_t i = 0; i < count; ++i, hex += 2) std::memcpy(hex, &pairs[text[i] ^ key[i]], 2);
  return hex;
}

}  // namespace

// Whole rows of 15 bytes go through a loop of fixed length, which the compiler unrolls.
void AppendScrambledText(int row, const unsigned char* text, size_t length, std::string* out) {
  const uint16_t* pairs = HexPairs().data();
  const unsigned char* rowBytes = kScrambleRows[static_cast<size_t>(row) % kRowCount];
  unsigned char key[kRowCount];
  for (size_t i = 0; i < sizeof key; ++i) key[i] = rowBytes[i] ^ kScrambleMix[i];
  const unsigned char lead[2] = {0x01, static_cast<unsigned char>(0x30 + row % static_cast<int>(kRowCount))};
  const unsigned char noKey[2] = {0, 0};
  const size_t markerSize = sizeof kScrambledMarker - 1;
  const size_t start = out->size();
  out->resize(start + markerSize + 2 * (length + 2));
  char* hex = &(*out)[start];
  std::memcpy(hex, kScrambledMarker, markerSize);
  hex = PutScrambledHex(lead, noKey, 2, hex + markerSize, pairs);
  size_t done = 0;
  for (; length - done >= sizeof key; done += sizeof key) hex = PutScrambledHex(text + done, key, sizeof key, hex, pairs);
  PutScrambledHex(text + done, key, length - done, hex, pairs);
}

void AppendEntryText(const char* text, std::string* out) {
  const size_t length = text ? std::strlen(text) : 0;
  std::string masked;
  const char* bytes = text;
  if (length > 0 && NeedsMasking(text, length)) {
    masked = MaskElements(std::string(text, length));
    bytes = masked.data();
  }
  AppendScrambledText(ScrambleRow(), reinterpret_cast<const unsigned char*>(bytes),
                      bytes == text ? length : masked.size(), out);
}

std::string ReceivedRequestText(const char* request) {
  const size_t length = request ? std::strlen(request) : 0;
  Sm3Context sm3;
  Sm3Init(&sm3);
  constexpr size_t kChunk = 1 << 30;  // the hash takes int counts
  for (size_t done = 0; done < length; done += kChunk) {
    const size_t count = length - done < kChunk ? length - done : kChunk;
    Sm3Update(&sm3, reinterpret_cast<const unsigned char*>(request) + done, static_cast<int>(count));
  }
  unsigned char digest[32];
  Sm3Final(&sm3, digest);
  return "length " + std::to_string(length) + " sm3 " + BytesToHex(digest, sizeof digest);
}

namespace {

// Digits of value, zero-padded to width, as "%0*d" writes a value that fits.
char* PutDecimal(char* out, int value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
  return out + width;
}

bool FitsHead(const platform::LocalTime& t) {
  const auto within = [](int value, int top) { return value >= 0 && value <= top; };
  return within(t.year, 9999) && within(t.month, 99) && within(t.day, 99) && within(t.hour, 99) &&
         within(t.minute, 99) && within(t.second, 99) && within(t.millisecond, 999);
}

// The date, time and thread of a head into head (64 bytes); its length. Written digit by digit:
// the formatted output of the C library costs more than the rest of a short line. Values
// outside the widths take the formatted output.
size_t PutTimeAndThread(char* head, const platform::LocalTime& time, unsigned long threadId) {
  const unsigned thread = static_cast<unsigned>(threadId);
  if (!FitsHead(time)) {
    const int n = std::snprintf(head, 64, "%04d-%02d-%02d %02d:%02d:%02d.%03d %08x ", time.year, time.month,
                                time.day, time.hour, time.minute, time.second, time.millisecond, thread);
    return n < 0 ? 0 : (n < 64 ? static_cast<size_t>(n) : 63);
  }
  static const char kLowerHex[] = "0123456789abcdef";
  char* at = PutDecimal(head, time.year, 4);
  *at++ = '-';
  at = PutDecimal(at, time.month, 2);
  *at++ = '-';
  at = PutDecimal(at, time.day, 2);
  *at++ = ' ';
  at = PutDecimal(at, time.hour, 2);
  *at++ = ':';
  at = PutDecimal(at, time.minute, 2);
  *at++ = ':';
  at = PutDecimal(at, time.second, 2);
  *at++ = '.';
  at = PutDecimal(at, time.millisecond, 3);
  *at++ = ' ';
  for (int shift = 28; shift >= 0; shift -= 4) *at++ = kLowerHex[(thread >> shift) & 0x0F];
  *at++ = ' ';
  return static_cast<size_t>(at - head);
}

}  // namespace

std::string LineHead(const platform::LocalTime& time, unsigned long threadId, const char* tag) {
  char head[64];
  std::string line(head, PutTimeAndThread(head, time, threadId));
  if (tag) line += tag;
  line += " : ";
  return line;
}

std::string LogFileName(const std::string& prefix, const platform::LocalTime& date) {
  char name[32];
  std::snprintf(name, sizeof name, "_%04d-%02d-%02d.log", date.year, date.month, date.day);
  return prefix + name;
}

std::string LibraryFolderOf(const std::string& modulePath) {
  if (modulePath.size() >= kLogPathSize) return std::string();
  size_t cut = 0;
  const std::string name = FileNameOf(modulePath, &cut);
  if (cut == std::string::npos || !SameFileName(name, kLibraryFileName)) return std::string();
  return modulePath.substr(0, cut + 1);
}

bool PruneFolder(const std::string& folder, const std::string& prefix) {
  constexpr size_t kExamined = 1001;  // the first entry and at most 1000 further ones
  constexpr size_t kKept = 7;
  const std::vector<std::string> names = platform::ListFiles(folder, prefix);
  const size_t counted = names.size() < kExamined ? names.size() : kExamined;
  if (counted <= kKept) return false;
  // Dated names in name order: the first is the oldest day.
  return platform::RemoveFile(JoinPath(folder, names.front()));
}

LogSite::~LogSite() { CloseFile(); }

// The module does not move while it is loaded: a library not found, or found under another name,
// is not looked for again.
void LogSite::InitDllFolder() {
  if (located_) return;
  located_ = true;
  libraryFolder_ = LibraryFolderOf(locateModule_());
}

void LogSite::InitLogFolder() {
  const std::string folder = libraryFolder_ + kLogFolderName + platform::PathSeparator();
  if (folder.size() < kLogPathSize) logFolder_ = folder;
  prefix_ = kLogPrefix;
}

void LogSite::CreateLogFolder() {
  if (logFolder_.empty()) return;
  const std::string folder = logFolder_.substr(0, logFolder_.size() - 1);
  if (!platform::PathExists(folder)) platform::MakeDirectory(folder);
}

void LogSite::PruneLogFiles() {
  if (pruned_ || logFolder_.empty()) return;
  pruned_ = true;
  PruneFolder(logFolder_, prefix_);
}

bool LogSite::SetUp() {
  InitDllFolder();
  if (libraryFolder_.empty()) return false;
  if (!setUp_) {
    setUp_ = true;
    InitLogFolder();
    CreateLogFolder();
    PruneLogFiles();
  }
  return !logFolder_.empty();
}

bool LogSite::CanLog() {
  platform::ProcessLockGuard lock;
  return SetUp();
}

size_t LogSite::HeadSlot(const char* tag) {
  return kTimeAndThreadSize + (tag ? std::strlen(tag) : 0) + 3;
}

namespace {

bool SameDay(const platform::LocalTime& a, const platform::LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

// At the first line of a call the open file is checked to be still the one at its path (one
// look-up of the path), and the file-size limit is read: both may change between calls.
platform::FileHandle LogSite::FileOf(const platform::LocalTime& now) {
  const bool sameDay = file_ != platform::kNoFile && SameDay(now, openedFor_);
  if (sameDay && !checkFile_) return file_;
  if (checkFile_) sizeLimit_ = platform::FileSizeLimit();
  checkFile_ = false;
  if (sameDay && platform::IsFileAtPath(fileId_, filePath_)) return file_;
  CloseFile();
  filePath_ = logFolder_ + LogFileName(prefix_, now);
  if (filePath_.size() >= kLogPathSize) return platform::kNoFile;
  file_ = platform::OpenAppendHandle(filePath_);
  openedFor_ = now;
  // A file whose identity is unknown fails every check, and is opened anew at each call.
  if (!platform::IdOfFile(file_, &fileId_)) fileId_ = platform::FileId{};
  uint64_t size = 0;
  // A new file has no cut line to end.
  if (lineEndOwed_ && platform::FileSizeOf(file_, &size) && size == 0) lineEndOwed_ = false;
  return file_;
}

// A write that would pass the limit would raise SIGXFSZ, which belongs to the host. The size is
// asked for only under a limit: other processes may append to the same file.
bool LogSite::FitsSizeLimit(platform::FileHandle file, size_t bytes) const {
  if (sizeLimit_ == platform::kNoSizeLimit) return true;
  uint64_t size = 0;
  return platform::FileSizeOf(file, &size) && size <= sizeLimit_ && bytes <= sizeLimit_ - size;
}

void LogSite::CloseFile() {
  platform::CloseFileHandle(file_);
  file_ = platform::kNoFile;
}

void LogSite::AfterLine() {
  if (callsInProgress_ > 0) return;
  if (platform::kOpenFileHoldsItsFolder) {
    CloseFile();
  } else {
    checkFile_ = true;
  }
}

void LogSite::WriteLine(const char* tag, std::string* line) {
  platform::ProcessLockGuard lock;
  if (!SetUp()) return;
  const platform::LocalTime now = clock_();
  // The head holds a constant number of bytes for years of four digits, and is written into its
  // slot in place; replace copes with more.
  char head[64];
  const size_t headSize = PutTimeAndThread(head, now, platform::CurrentThreadId());
  if (headSize == kTimeAndThreadSize) {
    std::memcpy(&(*line)[0], head, headSize);
    const size_t tagSize = HeadSlot(tag) - headSize - 3;
    if (tagSize > 0) std::memcpy(&(*line)[headSize], tag, tagSize);
    std::memcpy(&(*line)[headSize + tagSize], " : ", 3);
  } else {
    line->replace(0, HeadSlot(tag), LineHead(now, platform::CurrentThreadId(), tag));
  }
  // Each line goes to the system as it is written, in one write: a host that dies mid-call
  // keeps the lines before. A file that fails a write is opened again for the next line.
  const platform::FileHandle file = FileOf(now);
  if (file != platform::kNoFile) Append(file, line);
  AfterLine();
}

// A line is in the file whole or not at all. Where a cut line could not be taken back, the
// next line starts with a line end of its own, so that no line is glued onto it.
void LogSite::Append(platform::FileHandle file, std::string* line) {
  if (lineEndOwed_) line->insert(0, kLineEnd);
  if (!FitsSizeLimit(file, line->size())) return;
  switch (platform::AppendToFile(file, line->data(), line->size())) {
    case platform::AppendResult::kWritten:
      lineEndOwed_ = false;
      return;
    case platform::AppendResult::kPartWritten:
      lineEndOwed_ = true;
      break;
    case platform::AppendResult::kNothingWritten:
      break;
  }
  CloseFile();
}

void LogSite::WritePlain(const char* tag, const char* text) {
  std::string line(HeadSlot(tag), ' ');
  if (text) line += text;
  line += kLineEnd;
  WriteLine(tag, &line);
}

void LogSite::BeginCall() {
  platform::ProcessLockGuard lock;
  ++callsInProgress_;
  checkFile_ = true;
}

void LogSite::EndCall() {
  platform::ProcessLockGuard lock;
  if (callsInProgress_ > 0) --callsInProgress_;
  if (callsInProgress_ == 0 && platform::kOpenFileHoldsItsFolder) CloseFile();
}

}  // namespace logdetail

namespace {

// Made on first use and never destroyed: entries may come from static destructors at exit.
logdetail::LogSite& ProcessLog() {
  static logdetail::LogSite* site = new logdetail::LogSite(&platform::OwnModulePath);
  return *site;
}

// The library's folder is known before the first export is called.
void InitDllFolder() {
  try {
    platform::ProcessLockGuard lock;
    ProcessLog().InitDllFolder();
  } catch (...) {
  }
}
[[maybe_unused]] const bool kDllFolderAtLoad = (InitDllFolder(), true);

}  // namespace

void LogPlain(const char* tag, const char* text) {
  try {
    ProcessLog().WritePlain(tag, text);
  } catch (...) {
  }
}

// Masking, scrambling and digests cost more than the rest of a request: they are done only
// when there is a log to write to. The line is made in one buffer, sized for it beforehand.
void LogScrambled(const char* tag, const char* text) {
  try {
    logdetail::LogSite& site = ProcessLog();
    if (!site.CanLog()) return;
    const size_t slot = logdetail::LogSite::HeadSlot(tag);
    const size_t length = text ? std::strlen(text) : 0;
    std::string line;
    line.reserve(slot + sizeof logdetail::kScrambledMarker + 2 * (length + 2) + 2);
    line.assign(slot, ' ');
    logdetail::AppendEntryText(text, &line);
    line += logdetail::kLineEnd;
    site.WriteLine(tag, &line);
  } catch (...) {
  }
}

void LogRequestReceived(const char* tag, const char* request) {
  try {
    if (!ProcessLog().CanLog()) return;
    LogScrambled(tag, logdetail::ReceivedRequestText(request).c_str());
  } catch (...) {
  }
}

LogCallScope::LogCallScope() {
  try {
    ProcessLog().BeginCall();
  } catch (...) {
  }
}

LogCallScope::~LogCallScope() {
  try {
    ProcessLog().EndCall();
  } catch (...) {
  }
}

}  // namespace zv
