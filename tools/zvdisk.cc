// zvdisk: sends one request through the library's exports and prints the response.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "client/client.h"

namespace {

const char kUsage[] =
    "usage: zvdisk [--raw] [--lib PATH] REQUEST.xml\n"
    "       zvdisk [--raw] [--lib PATH] --text TEXT\n"
    "\n"
    "Reads the request XML file (UTF-8 or GBK; sent as GBK), encrypts it with the build's request\n"
    "key (AES-128-ECB, PKCS#7, base64), calls ZV_OperateDisk of the library and prints the response\n"
    "as UTF-8, then releases it with ZV_FreeMemory.\n"
    "\n"
    "  --text TEXT  send TEXT unencrypted as the exported call's input (malformed-request checks)\n"
    "  --raw        print the response's GBK bytes unchanged\n"
    "  --lib PATH   the library to load (default: ../lib/libQEVOR_ZOVOC.so beside this program)\n"
    "  --help       this text\n";

using OperateDisk = void (*)(const char*, char**);
using FreeMemory = void (*)(char**);

std::string DefaultLibraryPath() {
  char self[4096];
  // readlink adds no terminator, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, n) : std::string("./zvdisk");
  // Keeps the directory with its slash. If the link cannot be read, the fallback leaves "./",
  // which makes the path relative to the current directory.
  dir.erase(dir.find_last_of('/') + 1);
  return dir + "../lib/libQEVOR_ZOVOC.so";
}

bool ReadFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool raw = false;
  const char* plainText = nullptr;
  const char* file = nullptr;
  std::string library = DefaultLibraryPath();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--raw") {
      raw = true;
    } else if (arg == "--text" && i + 1 < argc) {
      plainText = argv[++i];
    } else if (arg == "--lib" && i + 1 < argc) {
      library = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && file == nullptr) {
      file = argv[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // True when both or neither are given: exactly one source of the request is required.
  if ((file == nullptr) == (plainText == nullptr)) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::string request;
  if (plainText) {
    request = plainText;
  } else {
    std::string xml;
    if (!ReadFile(file, &xml)) {
      std::fprintf(stderr, "zvdisk: cannot read %s\n", file);
      return 1;
    }
    // A file that is not valid UTF-8 is taken to be GBK already and sent as it is. Plain ASCII
    // passes the check and converts to itself.
    if (zv::client::IsValidUtf8(xml)) xml = zv::client::Utf8ToGbk(xml);
    request = zv::client::EncryptRequest(xml);
  }

  // RTLD_NOW makes unresolved symbols fail here, where dlerror can explain them, and not in the
  // middle of the request.
  void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    std::fprintf(stderr, "zvdisk: cannot load %s: %s\n", library.c_str(), dlerror());
    return 1;
  }
  auto operate = reinterpret_cast<OperateDisk>(dlsym(lib, "ZV_OperateDisk"));
  auto release = reinterpret_cast<FreeMemory>(dlsym(lib, "ZV_FreeMemory"));
  if (operate == nullptr || release == nullptr) {
    std::fprintf(stderr, "zvdisk: %s lacks the exports\n", library.c_str());
    return 1;
  }
  char* response = nullptr;
  operate(request.c_str(), &response);
  // The pointer was null before the call, so null here means that the library set no response.
  if (response == nullptr) {
    std::fputs("zvdisk: no response\n", stderr);
    return 1;
  }
  // Both branches copy the response into a string of this program, so the output does not depend
  // on the library's buffer.
  const std::string text = raw ? std::string(response) : zv::client::GbkToUtf8(response);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // The buffer came from the library and goes back through its own export. The exit code is 0 for
  // any response, even one that reports an error in its returncode.
  release(&response);
  return 0;
}
