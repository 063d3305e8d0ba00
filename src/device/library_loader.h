// How the vendor libraries (the device base library, the signing key and its certificate
// decoder) are found.
#pragma once

namespace zv {

// The library of that file name beside our own module first, so that the one that ships with
// us wins over others on the path; then wherever the loader's usual search finds it. Null when
// neither loads.
void* LoadLibraryBesideUsFirst(const char* fileName);

}  // namespace zv
