// The file name of the library as it is shipped: only under this name does it write its log.
#pragma once

namespace zvtest {

#if defined(_WIN32)
inline constexpr char kShippedLibraryFile[] = "QEVOR_ZOVOC.dll";
#else
inline constexpr char kShippedLibraryFile[] = "libQEVOR_ZOVOC.so";
#endif

}  // namespace zvtest
