// Everything that touches the operating system, with a POSIX and a Win32 implementation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zv::platform {

// Full path of the loaded module file that contains this code (empty when unknown).
std::string OwnModulePath();
// Full path of the host program's executable, at most 260 bytes.
std::string ExecutablePath();
// The path separator of module paths: '\\' on Windows, '/' elsewhere.
char PathSeparator();

bool PathExists(const std::string& path);    // a file or a folder
// One level; false when it fails or exists. On POSIX the folder is its owner's alone (0700);
// on Windows it takes the rights its parent gives.
bool MakeDirectory(const std::string& path);
// A file opened for appending: a descriptor on POSIX, a handle on Windows.
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;
// Opened for appending, created when missing: on POSIX readable and writable by its owner alone
// (0600), on Windows with the rights its folder gives, and others may still read, write, rename
// and delete it while it is open. Only a regular file on a disk is opened, without waiting (a
// named pipe with no reader) and without following a link at the last component; a link among
// the folders above is followed. kNoFile when it cannot be opened or is anything else.
FileHandle OpenAppendHandle(const std::string& path);
// What an append left in the file.
enum class AppendResult {
  kWritten,         // all the bytes, with the system
  kNothingWritten,  // none of them: the file ends where it ended before
  kPartWritten,     // the first of them, which could not be cut back off the file
};
// Appends all size bytes at the end of the file, in one system call unless the system takes
// fewer. A write cut short (a full disk, a quota) is cut back off the file where it can be.
AppendResult AppendToFile(FileHandle file, const char* data, size_t size);
// Which file an open file is: the same through every handle to it, and no other file's while it
// is open.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
};
bool IdOfFile(FileHandle file, FileId* id);
// Whether path itself names the file of id: false once that was removed, renamed or replaced,
// also by a link to it.
bool IsFileAtPath(const FileId& id, const std::string& path);
// The size of the open file in bytes.
bool FileSizeOf(FileHandle file, uint64_t* size);
// The most bytes a file written by this process may hold: the soft RLIMIT_FSIZE on POSIX, where
// a write past it raises SIGXFSZ, whose default action ends the process. Windows has no such
// limit.
constexpr uint64_t kNoSizeLimit = UINT64_MAX;
uint64_t FileSizeLimit();
void CloseFileHandle(FileHandle file);
// An open file keeps its folder from being removed on Windows: files that other programs may
// clear away are not held open there between calls.
#if defined(_WIN32)
constexpr bool kOpenFileHoldsItsFolder = true;
#else
constexpr bool kOpenFileHoldsItsFolder = false;
#endif
// Names (not paths) of the regular files in dir (with or without a closing separator) whose
// names begin with prefix, in byte order of the names; folders are left out.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& prefix);
bool RemoveFile(const std::string& path);    // a file, never a folder
// The folder part of a path with its closing separator; empty for a bare name. Windows paths
// are ANSI text: a second byte of a double-byte character is never a separator.
std::string FolderOfPath(const std::string& path);
// Creates the file for binary writing only when nothing has that name yet, with the mode a
// program's new file gets (0666 less the umask on POSIX); null otherwise, errno saying why.
std::FILE* CreateNewFile(const std::string& path);
// The name at the end of the chain of symbolic links that starts at path: the file a write
// through path reaches, created there when nothing is. The path itself where it names no link,
// and on Windows, where a link is written through in place (see ReplacementFor).
std::string FinalLinkTarget(const std::string& path);
// Whether a new file may take the place of the file at path and leave it as its owner left it
// but for its bytes.
enum class Replacement {
  kNewFile,  // nothing has that name
  // A regular file with one name that the caller may write: a new file may take its place once
  // it has the old one's owner, group and mode (TakeOwnerAndMode; on Windows MoveFileOver keeps
  // its attributes and security).
  kWhole,
  // Anything else: more names than one, a device, a pipe, a folder, a link (Windows), a file
  // the caller may not write. Only a write in place leaves it as it is, or refuses as it should.
  kNone,
};
Replacement ReplacementFor(const std::string& path);
// Gives the new file the owner, group and mode of the file at path; false where the caller may
// not give them (POSIX: a file of another owner, or of a group the caller is not in, unless
// the caller is root). Nothing to do on Windows, where MoveFileOver keeps them.
bool TakeOwnerAndMode(std::FILE* file, const std::string& path);
// Flushes the file's buffers and hands its data to the disk.
bool FlushFileToDisk(std::FILE* file);
// Writes the bytes into the file at path itself, created or cut to nothing first, as a program
// opening it with "wb" would: true when all of them were taken and the file closed. On POSIX
// it never waits for a named pipe (one without a reader fails at once, one that cannot take
// all the bytes at once takes what it can and fails), and a reader that has gone does not end
// the host with SIGPIPE; a regular file is left as it was when the bytes would pass the file-size
// limit (FileSizeLimit). On Windows opening a pipe never waits.
bool WriteFileInPlace(const std::string& path, const std::string& bytes);
// Renames `from` to `to`, replacing a file there in one step: a reader of `to` sees the old
// file or the new one, never part of either. On Windows the new file takes the replaced one's
// attributes and security.
bool MoveFileOver(const std::string& from, const std::string& to);

struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};
LocalTime Now();
unsigned long CurrentThreadId();

// The one process-wide recursive lock; usable from load to exit.
void LockProcess();
void UnlockProcess();
class ProcessLockGuard {
 public:
  ProcessLockGuard() { LockProcess(); }
  ~ProcessLockGuard() { UnlockProcess(); }
  ProcessLockGuard(const ProcessLockGuard&) = delete;
  ProcessLockGuard& operator=(const ProcessLockGuard&) = delete;
};

// Dynamic libraries: a handle, or null when the library cannot be loaded. Libraries stay
// loaded until the process ends.
void* LoadLibraryFile(const std::string& path);
void* FindFunction(void* library, const char* name);

// The character of a Unicode code point in the ANSI code page (GBK, code page 936).
// False when the code page cannot represent it.
bool CodePointToAnsi(uint32_t codePoint, std::string* out);

// The operating system's cryptographic random source.
bool RandomBytes(unsigned char* out, size_t count);

}  // namespace zv::platform
