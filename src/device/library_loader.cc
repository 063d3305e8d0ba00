#include "device/library_loader.h"

#include <string>

#include "platform/platform.h"

namespace zv {

namespace {
std::string OwnFolder() {
  const std::string path = platform::OwnModulePath();
  const size_t cut = path.find_last_of(platform::PathSeparator());
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}
}  // namespace

void* LoadLibraryBesideUsFirst(const char* fileName) {
  const std::string folder = OwnFolder();
  void* library = folder.empty() ? nullptr : platform::LoadLibraryFile(folder + fileName);
  return library != nullptr ? library : platform::LoadLibraryFile(fileName);
}

}  // namespace zv
