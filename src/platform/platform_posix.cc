// The operating-system layer on Linux and other POSIX systems.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/random.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/platform.h"

namespace zv::platform {
namespace {

// The host's module file names are read into buffers of this size on Windows; the same bound
// keeps the texts alike on both systems.
constexpr size_t kModulePathBuffer = 260;

// Any address inside this module: dladdr maps it to the file it was loaded from.
void ModuleAnchor() {}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// dladdr reports the main program by the name it was started under, which may be relative.
std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  const std::string cwd = CurrentDirectory();
  if (cwd.empty()) return std::string();
  return cwd + "/" + path;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// As many as Linux follows in one path before it answers ELOOP.
constexpr int kMostLinksFollowed = 40;

// All of the bytes, in as many writes as the file takes; false at the first that fails or
// takes none.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A write to a pipe whose reader has gone raises SIGPIPE, whose default action ends the host:
// for the life of this object the signal is held back from this thread (where the kernel
// sends it), and one raised meanwhile is taken away, unless one was waiting already.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    waitingBefore_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
  }
  ~SigpipeHeld() {
    const int savedErrno = errno;
    sigset_t pending;
    if (!waitingBefore_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const struct timespec now = {0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    errno = savedErrno;
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_, saved_;
  bool waitingBefore_;
};

bool ReadUrandom(unsigned char* out, size_t count) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = read(fd, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  return done == count;
}

}  // namespace

std::string OwnModulePath() {
  Dl_info info;
  std::memset(&info, 0, sizeof info);
  if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) == 0 || info.dli_fname == nullptr)
    return std::string();
  return Absolute(info.dli_fname);
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  // Cut as a 260-byte buffer with its NUL would cut it.
  return std::string(buffer, std::min(static_cast<size_t>(n), kModulePathBuffer - 1));
}

char PathSeparator() { return '/'; }

bool PathExists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

// The log holds taxpayer and invoice data: its folder and files are for their owner alone.
bool MakeDirectory(const std::string& path) {
  return !path.empty() && mkdir(path.c_str(), 0700) == 0;
}

// A named pipe with no reader would hold the open until one comes; O_NONBLOCK makes it fail
// at once, and does nothing to the writes of a regular file. O_NOFOLLOW refuses a link at the
// last component, which would send the lines to any file the host may write; O_NOCTTY keeps a
// terminal from becoming the host's.
FileHandle OpenAppendHandle(const std::string& path) {
  if (path.empty()) return kNoFile;
  const int fd =
      open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) return kNoFile;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return kNoFile;
  }
  return fd;
}

namespace {

// The file loses the last `written` bytes, those of a write cut short. Bytes another process
// appended after them would go too: a disk that is full fails its writes as well.
bool CutBack(int fd, size_t written) {
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_size < 0 || static_cast<uint64_t>(info.st_size) < written) return false;
  while (ftruncate(fd, info.st_size - static_cast<off_t>(written)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

AppendResult AppendToFile(FileHandle file, const char* data, size_t size) {
  if (file == kNoFile) return AppendResult::kNothingWritten;
  const int fd = static_cast<int>(file);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done == size) return AppendResult::kWritten;
  if (done == 0 || CutBack(fd, done)) return AppendResult::kNothingWritten;
  return AppendResult::kPartWritten;
}

namespace {

struct FileFacts {
  uint64_t device = 0, inode = 0, size = 0;
};

// What the log asks of a file, without its times: where the system keeps fine-grained times only
// for files whose times were asked for, a stat between two writes of the log makes the next
// write store the file's times anew. path empty: the open file fd itself; flags as fstatat's.
bool FactsOf(int fd, const char* path, int flags, FileFacts* facts) {
#if defined(__linux__) && defined(STATX_INO)
  struct statx found;
  const int emptyPath = path[0] == '\0' ? AT_EMPTY_PATH : 0;
  if (statx(fd, path, flags | emptyPath, STATX_INO | STATX_SIZE, &found) == 0) {
    *facts = FileFacts{makedev(found.stx_dev_major, found.stx_dev_minor), found.stx_ino, found.stx_size};
    return true;
  }
  if (errno != ENOSYS) return false;
#endif
  struct stat info;
  if ((path[0] == '\0' ? fstat(fd, &info) : fstatat(fd, path, &info, flags)) != 0 || info.st_size < 0) return false;
  *facts = FileFacts{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                     static_cast<uint64_t>(info.st_size)};
  return true;
}

}  // namespace

bool IdOfFile(FileHandle file, FileId* id) {
  FileFacts facts;
  if (file == kNoFile || !FactsOf(static_cast<int>(file), "", 0, &facts)) return false;
  *id = FileId{facts.device, facts.inode};
  return true;
}

// Not followed: a link put at the path names the link, not the file it points to.
bool IsFileAtPath(const FileId& id, const std::string& path) {
  FileFacts named;
  return !path.empty() && FactsOf(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, &named) &&
         named.device == id.volume && named.inode == id.index;
}

bool FileSizeOf(FileHandle file, uint64_t* size) {
  FileFacts facts;
  if (file == kNoFile || !FactsOf(static_cast<int>(file), "", 0, &facts)) return false;
  *size = facts.size;
  return true;
}

uint64_t FileSizeLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kNoSizeLimit;
  return static_cast<uint64_t>(limit.rlim_cur);
}

void CloseFileHandle(FileHandle file) {
  if (file != kNoFile) close(static_cast<int>(file));
}

std::vector<std::string> ListFiles(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  DIR* folder = opendir(dir.empty() ? "." : dir.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (IsRegularFile(JoinPath(dir, name))) names.push_back(name);
  }
  closedir(folder);
  // readdir returns entries in no particular order; callers want the oldest dated name first.
  std::sort(names.begin(), names.end());
  return names;
}

bool RemoveFile(const std::string& path) {
  return !path.empty() && !IsDirectory(path) && unlink(path.c_str()) == 0;
}

std::string FolderOfPath(const std::string& path) {
  const size_t separator = path.rfind('/');
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::FILE* CreateNewFile(const std::string& path) {
  if (path.empty()) return nullptr;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    unlink(path.c_str());
  }
  return file;
}

std::string FinalLinkTarget(const std::string& path) {
  std::string name = path;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    char target[PATH_MAX];
    const ssize_t n = readlink(name.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) break;  // no link: the file itself
    // A relative target is read from the link's own folder.
    name = target[0] == '/' ? std::string(target, static_cast<size_t>(n))
                            : FolderOfPath(name) + std::string(target, static_cast<size_t>(n));
  }
  return name;
}

Replacement ReplacementFor(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? Replacement::kNewFile : Replacement::kNone;
  // Writable as a write by this process would find it: its effective user and groups.
  if (S_ISREG(info.st_mode) && info.st_nlink == 1 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0)
    return Replacement::kWhole;
  return Replacement::kNone;
}

bool TakeOwnerAndMode(std::FILE* file, const std::string& path) {
  struct stat wanted, now;
  const int fd = fileno(file);
  if (stat(path.c_str(), &wanted) != 0 || fstat(fd, &now) != 0) return false;
  if ((now.st_uid != wanted.st_uid || now.st_gid != wanted.st_gid) && fchown(fd, wanted.st_uid, wanted.st_gid) != 0)
    return false;
  // After the owner: a change of owner may clear the set-id bits.
  constexpr mode_t kModeBits = 07777;
  return fchmod(fd, wanted.st_mode & kModeBits) == 0 && fstat(fd, &now) == 0 && now.st_uid == wanted.st_uid &&
         now.st_gid == wanted.st_gid && (now.st_mode & kModeBits) == (wanted.st_mode & kModeBits);
}

bool WriteFileInPlace(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  // Opened without waiting: a pipe without a reader refuses at once where "wb" would wait for
  // one. Never the host's controlling terminal.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    close(fd);
    return false;
  }
  // A regular file is cut only once the bytes are known to fit under the process's file-size
  // limit: a write past it raises SIGXFSZ, whose default action ends the host, and a file
  // refused for it keeps its bytes.
  if (S_ISREG(info.st_mode) && (bytes.size() > FileSizeLimit() || ftruncate(fd, 0) != 0)) {
    close(fd);
    return false;
  }
  // A pipe is written without waiting too: a reader that holds it open and never reads would
  // keep the host waiting for ever. Anything else writes as it would for "wb".
  if (!S_ISFIFO(info.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  SigpipeHeld held;
  const bool written = WriteAll(fd, bytes.data(), bytes.size());
  return close(fd) == 0 && written;
}

bool FlushFileToDisk(std::FILE* file) {
  return file != nullptr && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool MoveFileOver(const std::string& from, const std::string& to) {
  return !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
}

// Every log line asks for the time: each thread keeps the broken-down time of its last second,
// which localtime_r (not bound to look at a changed time zone) gives again within that second.
LocalTime Now() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  thread_local bool known = false;
  thread_local time_t lastSeconds;
  thread_local struct tm local;
  const time_t seconds = now.tv_sec;
  if (!known || seconds != lastSeconds) {
    std::memset(&local, 0, sizeof local);
    localtime_r(&seconds, &local);
    lastSeconds = seconds;
    known = true;
  }
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1,
                   local.tm_mday,        local.tm_hour,
                   local.tm_min,         local.tm_sec,
                   static_cast<int>(now.tv_nsec / 1000000)};
}

#if defined(__linux__)
namespace {
// Every log line names its thread: each thread asks the kernel once. A forked child's thread
// has an id of its own, so the child forgets the one it inherited.
thread_local unsigned long cachedThreadId = 0;
void ForgetThreadId() { cachedThreadId = 0; }
[[maybe_unused]] const int kForgetAtFork = pthread_atfork(nullptr, nullptr, &ForgetThreadId);
}  // namespace
#endif

unsigned long CurrentThreadId() {
#if defined(__linux__)
  if (cachedThreadId == 0) cachedThreadId = static_cast<unsigned long>(syscall(SYS_gettid));
  return cachedThreadId;
#else
  return static_cast<unsigned long>(std::hash<pthread_t>()(pthread_self()));
#endif
}

namespace {
// Made on first use and never destroyed: exports may still be called from other libraries'
// static destructors at process exit.
std::recursive_mutex& ProcessMutex() {
  static std::recursive_mutex* mutex = new std::recursive_mutex;
  return *mutex;
}
}  // namespace

void LockProcess() { ProcessMutex().lock(); }
void UnlockProcess() { ProcessMutex().unlock(); }

void* LoadLibraryFile(const std::string& path) {
  if (path.empty()) return nullptr;
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindFunction(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

bool RandomBytes(unsigned char* out, size_t count) {
  if (count == 0) return true;
  if (out == nullptr) return false;
#if defined(__linux__)
  size_t done = 0;
  while (done < count) {
    const ssize_t n = getrandom(out + done, count - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadUrandom(out + done, count - done);  // kernel without getrandom
    done += static_cast<size_t>(n);
  }
  return true;
#else
  return ReadUrandom(out, count);
#endif
}

}  // namespace zv::platform
