// The process's umask for the length of a scope, so that a test sees the modes the code asks
// for. POSIX only: Windows files take the rights of their folder.
#pragma once

namespace zvtest {

#if !defined(_WIN32)
class ScopedUmask {
 public:
  explicit ScopedUmask(unsigned mask);
  ~ScopedUmask();
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  unsigned saved_;
};
#endif

}  // namespace zvtest
