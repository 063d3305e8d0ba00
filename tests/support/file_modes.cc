#include "support/file_modes.h"

#if !defined(_WIN32)
#include <sys/stat.h>

namespace zvtest {

ScopedUmask::ScopedUmask(unsigned mask) : saved_(umask(static_cast<mode_t>(mask))) {}
ScopedUmask::~ScopedUmask() { umask(static_cast<mode_t>(saved_)); }

}  // namespace zvtest
#endif
