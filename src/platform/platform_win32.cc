// The operating-system layer on Windows (ANSI functions: every path is GBK text).
#include <windows.h>
#include <wincrypt.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"

namespace zv::platform {
namespace {

// Module names are read into MAX_PATH buffers, as the host program reads its own.
constexpr DWORD kModulePathBuffer = MAX_PATH;

std::string ModuleFileName(HMODULE module) {
  char buffer[kModulePathBuffer + 1] = {};
  const DWORD n = GetModuleFileNameA(module, buffer, kModulePathBuffer);
  // A full buffer means a cut name; older systems also leave it without a NUL.
  if (n == 0 || n >= kModulePathBuffer) return std::string();
  return std::string(buffer, n);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '\\' || dir.back() == '/') return dir + name;
  return dir + "\\" + name;
}

// Others may read, write, rename and delete a file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name in the device namespace (\\.\pipe\..., \\.\COM1) is not opened to look at it: a
// pipe would take the look for a client.
bool InDeviceNamespace(const std::string& path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  return path.size() >= 4 && separator(path[0]) && separator(path[1]) && path[2] == '.' && separator(path[3]);
}

// Made on first use and never destroyed: exports may still be called from other libraries'
// static destructors at process exit.
CRITICAL_SECTION* ProcessSection() {
  static CRITICAL_SECTION* section = [] {
    auto* made = new CRITICAL_SECTION;
    InitializeCriticalSection(made);
    return made;
  }();
  return section;
}

}  // namespace

std::string OwnModulePath() {
  HMODULE module = nullptr;
  const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(&OwnModulePath), &module)) return std::string();
  return ModuleFileName(module);
}

std::string ExecutablePath() { return ModuleFileName(nullptr); }

char PathSeparator() { return '\\'; }

bool PathExists(const std::string& path) {
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeDirectory(const std::string& path) {
  return !path.empty() && CreateDirectoryA(path.c_str(), nullptr) != 0;
}

namespace {

// A file on a disk, not a link or a folder at the path itself: pipes, consoles and devices
// have other types.
bool IsDiskFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

FileHandle OpenAppendHandle(const std::string& path) {
  if (path.empty()) return kNoFile;
  // Append access without write access: every write goes to the end of the file, whoever else
  // writes to it. The attributes tell IdOfFile which file it is. A link at the path is
  // opened as itself, and then refused.
  const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kNoFile;
  if (!IsDiskFile(file)) {
    CloseHandle(file);
    return kNoFile;
  }
  return reinterpret_cast<FileHandle>(file);
}

namespace {

// The file loses the last `written` bytes, those of a write cut short. The append handle may
// not set the end of the file: a second handle on the same file with write access does.
bool CutBack(HANDLE file, size_t written) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart < static_cast<LONGLONG>(written)) return false;
  const HANDLE writable = ReOpenFile(file, GENERIC_WRITE, kShareAll, 0);
  if (writable == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER end;
  end.QuadPart = size.QuadPart - static_cast<LONGLONG>(written);
  const bool cut = SetFilePointerEx(writable, end, nullptr, FILE_BEGIN) && SetEndOfFile(writable);
  CloseHandle(writable);
  return cut;
}

}  // namespace

AppendResult AppendToFile(FileHandle file, const char* data, size_t size) {
  if (file == kNoFile) return AppendResult::kNothingWritten;
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  constexpr size_t kMaxWrite = 1u << 30;
  size_t done = 0;
  while (done < size) {
    DWORD written = 0;
    const size_t left = size - done;
    const DWORD count = static_cast<DWORD>(left < kMaxWrite ? left : kMaxWrite);
    if (!WriteFile(handle, data + done, count, &written, nullptr) || written == 0) break;
    done += written;
  }
  if (done == size) return AppendResult::kWritten;
  if (done == 0 || CutBack(handle, done)) return AppendResult::kNothingWritten;
  return AppendResult::kPartWritten;
}

namespace {

bool IdOfHandle(HANDLE file, FileId* id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  *id = FileId{info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

}  // namespace

bool IdOfFile(FileHandle file, FileId* id) {
  return file != kNoFile && IdOfHandle(reinterpret_cast<HANDLE>(file), id);
}

bool IsFileAtPath(const FileId& id, const std::string& path) {
  if (path.empty()) return false;
  const HANDLE named = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  FileId found;
  const bool same = IdOfHandle(named, &found) && found.volume == id.volume && found.index == id.index;
  CloseHandle(named);
  return same;
}

bool FileSizeOf(FileHandle file, uint64_t* size) {
  LARGE_INTEGER found;
  if (file == kNoFile || !GetFileSizeEx(reinterpret_cast<HANDLE>(file), &found) || found.QuadPart < 0) return false;
  *size = static_cast<uint64_t>(found.QuadPart);
  return true;
}

uint64_t FileSizeLimit() { return kNoSizeLimit; }

void CloseFileHandle(FileHandle file) {
  if (file != kNoFile) CloseHandle(reinterpret_cast<HANDLE>(file));
}

std::vector<std::string> ListFiles(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(JoinPath(dir, prefix + "*.*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  // Only NTFS returns names sorted; FAT volumes and network shares return them as stored.
  std::sort(names.begin(), names.end());
  return names;
}

bool RemoveFile(const std::string& path) { return !path.empty() && DeleteFileA(path.c_str()) != 0; }

std::string FolderOfPath(const std::string& path) {
  size_t end = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsDBCSLeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':') end = i + 1;
  }
  return path.substr(0, end);
}

std::FILE* CreateNewFile(const std::string& path) {
  if (path.empty()) return nullptr;
  const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    _close(fd);
    DeleteFileA(path.c_str());
  }
  return file;
}

// A link is written through where it is: the same file gets the bytes, and the link stays.
std::string FinalLinkTarget(const std::string& path) { return path; }

Replacement ReplacementFor(const std::string& path) {
  if (path.empty() || InDeviceNamespace(path)) return Replacement::kNone;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? Replacement::kNewFile : Replacement::kNone;
  constexpr DWORD kNotWhole =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;
  if ((attributes & kNotWhole) != 0) return Replacement::kNone;
  // Opened for writing, and closed unchanged, to learn what a write would: whether its
  // security lets the caller write it and other programs' sharing lets anyone. Its handle
  // tells whether it is a disk file and how many names it has.
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Replacement::kNone;
  BY_HANDLE_FILE_INFORMATION info;
  const bool whole = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                     info.nNumberOfLinks == 1;
  CloseHandle(file);
  return whole ? Replacement::kWhole : Replacement::kNone;
}

bool TakeOwnerAndMode(std::FILE* file, const std::string&) { return file != nullptr; }

bool WriteFileInPlace(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

bool FlushFileToDisk(std::FILE* file) {
  return file != nullptr && std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
}

// A replaced file hands its attributes, security and streams to the new one. Without a backup
// name, ERROR_UNABLE_TO_MOVE_REPLACEMENT means the replaced file is gone already and the new
// one kept its own name: it is moved into the place then, so that the path is never empty.
bool MoveFileOver(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  if (ReplaceFileA(to.c_str(), from.c_str(), nullptr, 0, nullptr, nullptr)) return true;
  const DWORD error = GetLastError();
  return (error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) &&
         MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

LocalTime Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                   now.wMilliseconds};
}

unsigned long CurrentThreadId() { return GetCurrentThreadId(); }

void LockProcess() { EnterCriticalSection(ProcessSection()); }
void UnlockProcess() { LeaveCriticalSection(ProcessSection()); }

void* LoadLibraryFile(const std::string& path) {
  if (path.empty()) return nullptr;
  return reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
}

void* FindFunction(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

bool RandomBytes(unsigned char* out, size_t count) {
  if (count == 0) return true;
  if (out == nullptr || count > MAXDWORD) return false;
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
    return false;
  const bool filled = CryptGenRandom(provider, static_cast<DWORD>(count), out) != 0;
  CryptReleaseContext(provider, 0);
  return filled;
}

}  // namespace zv::platform
