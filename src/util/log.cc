// The daily log: one file per local day in _zovoclog beside the library's own file.
#include "util/log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "util/convert.h"
#include "util/crt.h"
#include "util/sm3.h"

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
constexpr char kLogFolderName[] = "_zovoclog";
constexpr char kLogPrefix[] = "zovoc";
constexpr char kMask[] = "***";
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
  const auto AsciiLower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  // Windows file names do not depend on the case of ASCII letters.
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
#else
  return a == b;
#endif
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == platform::PathSeparator()) return folder + name;
  return folder + platform::PathSeparator() + name;
}

}  // namespace

std::string MaskLogText(const std::string& text) {
  std::string masked = text;
  for (const char* name : kMaskedElements) {
    // Most texts hold none of the names: one search each, no copy.
    if (masked.find(std::string("<") + name) != std::string::npos) masked = MaskElement(masked, name);
  }
  return masked;
}

void ScrambleWithRow(int row, const unsigned char* text, size_t length, unsigned char* out) {
  const unsigned char* rowBytes = kScrambleRows[static_cast<size_t>(row) % kRowCount];
  out[0] = 0x01;
  out[1] = static_cast<unsigned char>(0x30 + row);
  for (size_t i = 0; i < length; ++i) out[2 + i] = text[i] ^ rowBytes[i % 15] ^ kScrambleMix[i % 15];
}

std::string ScrambledEntryText(const char* text) {
  const std::string masked = MaskLogText(text ? text : "");
  std::string scrambled(masked.size() + 2, '\0');
  size_t length = 0;
  ScrambleLogText(reinterpret_cast<const unsigned char*>(masked.data()), masked.size(),
                  reinterpret_cast<unsigned char*>(&scrambled[0]), &length);
  return kScrambledMarker + BytesToHex(reinterpret_cast<const unsigned char*>(scrambled.data()), length);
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

std::string FormatLogLine(const platform::LocalTime& time, unsigned long threadId, const char* tag,
                          const char* text) {
  char head[64];
  std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d.%03d %08x ", time.year, time.month,
                time.day, time.hour, time.minute, time.second, time.millisecond,
                static_cast<unsigned>(threadId));
  std::string line = head;
  if (tag) line += tag;
  line += " : ";
  if (text) line += text;
  // Written in binary: CR LF on every system, as the text mode of Windows would write it.
  line += "\r\n";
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

void LogSite::InitDllFolder() {
  if (libraryFolder_.empty()) libraryFolder_ = LibraryFolderOf(locateModule_());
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

std::string LogSite::LogFilePath() {
  platform::ProcessLockGuard lock;
  InitDllFolder();
  if (libraryFolder_.empty()) return std::string();
  if (!setUp_) {
    setUp_ = true;
    InitLogFolder();
    CreateLogFolder();
    PruneLogFiles();
  }
  if (logFolder_.empty()) return std::string();
  const std::string path = logFolder_ + LogFileName(prefix_, platform::Now());
  return path.size() < kLogPathSize ? path : std::string();
}

void WriteLine(const std::string& path, const char* tag, const char* text) {
  if (path.empty()) return;
  platform::ProcessLockGuard lock;
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return;
  const std::string line = FormatLogLine(platform::Now(), platform::CurrentThreadId(), tag, text);
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

}  // namespace logdetail

namespace {

// Made on first use and never destroyed: entries may come from static destructors at exit.
logdetail::LogSite& ProcessLog() {
  static logdetail::LogSite* site = new logdetail::LogSite(&platform::OwnModulePath);
  return *site;
}

std::string CurrentLogFilePath() {
  char path[kLogPathSize];
  GetLogFilePath(path);
  return path;
}

// The library's folder is known before the first export is called.
[[maybe_unused]] const bool kDllFolderAtLoad = (InitDllFolder(), true);

}  // namespace

void InitDllFolder() {
  try {
    platform::ProcessLockGuard lock;
    ProcessLog().InitDllFolder();
  } catch (...) {
  }
}

void GetLogFilePath(char path[kLogPathSize]) {
  path[0] = '\0';
  try {
    const std::string found = ProcessLog().LogFilePath();
    if (found.size() < kLogPathSize) std::memcpy(path, found.c_str(), found.size() + 1);
  } catch (...) {
    path[0] = '\0';
  }
}

void WriteLogLine(const char* path, const char* tag, const char* text) {
  try {
    logdetail::WriteLine(path ? path : "", tag, text);
  } catch (...) {
  }
}

void InitLogFolder() {
  platform::ProcessLockGuard lock;
  ProcessLog().InitLogFolder();
}

void CreateLogFolder() {
  platform::ProcessLockGuard lock;
  ProcessLog().CreateLogFolder();
}

void PruneLogFiles() {
  platform::ProcessLockGuard lock;
  ProcessLog().PruneLogFiles();
}

void ScrambleLogText(const unsigned char* text, size_t length, unsigned char* out, size_t* outLength) {
  // Seeded with the time in seconds: texts scrambled within one second share their row. The
  // seed is the thread's one C run-time generator state, which later draws continue from.
  CrtSrand(static_cast<uint32_t>(std::time(nullptr)));
  const int row = CrtRand() % static_cast<int>(logdetail::kRowCount);
  logdetail::ScrambleWithRow(row, text, length, out);
  if (outLength) *outLength = length + 2;
}

void LogPlain(const char* tag, const char* text) {
  try {
    WriteLogLine(CurrentLogFilePath().c_str(), tag, text);
  } catch (...) {
  }
}

// Masking, scrambling and digests cost more than the rest of a request: they are done only
// when there is a log to write to.
void LogScrambled(const char* tag, const char* text) {
  try {
    const std::string path = CurrentLogFilePath();
    if (path.empty()) return;
    WriteLogLine(path.c_str(), tag, logdetail::ScrambledEntryText(text).c_str());
  } catch (...) {
  }
}

void LogRequestReceived(const char* tag, const char* request) {
  try {
    const std::string path = CurrentLogFilePath();
    if (path.empty()) return;
    const std::string text = logdetail::ReceivedRequestText(request);
    WriteLogLine(path.c_str(), tag, logdetail::ScrambledEntryText(text.c_str()).c_str());
  } catch (...) {
  }
}

}  // namespace zv
