// Replays every file of the given folders (or files) through the fuzz entry point, so that the
// corpus runs under the sanitizers without libFuzzer. A target that drives the emulated device
// also fails when no input of its corpus reached the device: a broken device binding, or a
// corpus that every request's checks refuse, would otherwise pass while testing nothing.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(ZV_FUZZ_DRIVES_DEVICE)
#include "emulators.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static int RunFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return 1;
}

static int RunPath(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  if (!S_ISDIR(st.st_mode)) return RunFile(path);
  int runs = 0;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      runs += RunPath(path + "/" + entry->d_name);
    }
    closedir(dir);
  }
  return runs;
}

int main(int argc, char** argv) {
  int runs = 0;
  for (int i = 1; i < argc; ++i) runs += RunPath(argv[i]);
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::printf("replayed %d inputs\n", runs);
#if defined(ZV_FUZZ_DRIVES_DEVICE)
  const int reached = zvfuzz::InputsThatReachedDevice();
  std::printf("%d of them reached the emulated device\n", reached);
  if (reached == 0) {
    std::fprintf(stderr, "%s: no input reached the emulated device (device binding or corpus broken)\n", argv[0]);
    return 1;
  }
#endif
  return 0;
}
