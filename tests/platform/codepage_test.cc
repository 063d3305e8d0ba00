#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace zv::platform {
namespace {

TEST(CodePointToAnsi, RepresentableAndNot) {
  struct Case {
    const char* name;
    uint32_t codePoint;
    bool representable;
    std::string want;
  };
  const Case cases[] = {
      {"ASCII letter", 0x41, true, "A"},
      {"Chinese character", 0x4E2D, true, "中"},
      {"multiplication sign", 0xD7, true, "×"},
      {"euro sign is the single byte 0x80", 0x20AC, true, "\x80"},
      {"no-break space", 0xA0, false, ""},
      {"copyright sign", 0xA9, false, ""},
      {"beyond the basic plane", 0x1F600, false, ""},
      {"zero", 0, false, ""},
      {"surrogate half", 0xDC00, false, ""},
      {"beyond Unicode", 0x110000, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "unchanged";
    EXPECT_EQ(CodePointToAnsi(c.codePoint, &out), c.representable);
    EXPECT_EQ(out, c.representable ? c.want : "unchanged");
  }
}

// A failed conversion must not leave state behind that spoils the next one, in any thread.
TEST(CodePointToAnsi, ThreadsAndFailuresDoNotInterfere) {
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &mismatches] {
      for (int i = 0; i < 2000; ++i) {
        std::string out;
        if (CodePointToAnsi(0xA0, &out)) ++mismatches[t];
        if (!CodePointToAnsi(0x6587, &out) || out != "文") ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace
}  // namespace zv::platform
