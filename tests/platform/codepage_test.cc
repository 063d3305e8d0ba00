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

// The private-use characters of code page 936, as the Windows conversion gives them: the ends of
// the user-defined rows, both ends of every run of the other mappings, and the code points just
// beyond them, which the code page lacks. The same bytes on every system.
TEST(CodePointToAnsi, PrivateUseAreaOfCodePage936) {
  struct Case {
    const char* name;
    uint32_t codePoint;
    const char* want;  // null: not representable
  };
  const Case cases[] = {
      {"first of the user-defined area", 0xE000, "\xAA\xA1"},
      {"end of row AA", 0xE05D, "\xAA\xFE"},
      {"row AB follows", 0xE05E, "\xAB\xA1"},
      {"end of row AF", 0xE233, "\xAF\xFE"},
      {"row F8 follows row AF", 0xE234, "\xF8\xA1"},
      {"end of row FE", 0xE4C5, "\xFE\xFE"},
      {"row A1 from trail byte 40", 0xE4C6, "\xA1\x40"},
      {"row A1 before trail byte 7F", 0xE504, "\xA1\x7E"},
      {"row A1 after trail byte 7F", 0xE505, "\xA1\x80"},
      {"end of row A1", 0xE525, "\xA1\xA0"},
      {"row A2 from trail byte 40", 0xE526, "\xA2\x40"},
      {"end of row A3", 0xE5E5, "\xA3\xA0"},
      {"end of the user-defined area", 0xE765, "\xA7\xA0"},
      {"row A2", 0xE766, "\xA2\xAB"},
      {"row A2", 0xE76B, "\xA2\xB0"},
      {"row A2", 0xE76C, "\xA2\xE3"},
      {"row A2", 0xE76D, "\xA2\xE4"},
      {"row A2", 0xE76E, "\xA2\xEF"},
      {"row A2", 0xE76F, "\xA2\xF0"},
      {"row A2", 0xE770, "\xA2\xFD"},
      {"row A2", 0xE771, "\xA2\xFE"},
      {"row A4", 0xE772, "\xA4\xF4"},
      {"row A4", 0xE77C, "\xA4\xFE"},
      {"row A5", 0xE77D, "\xA5\xF7"},
      {"row A5", 0xE784, "\xA5\xFE"},
      {"row A6", 0xE785, "\xA6\xB9"},
      {"row A6", 0xE78C, "\xA6\xC0"},
      {"row A6", 0xE78D, "\xA6\xD9"},
      {"row A6", 0xE793, "\xA6\xDF"},
      {"row A6", 0xE794, "\xA6\xEC"},
      {"row A6", 0xE795, "\xA6\xED"},
      {"row A6, a run of one", 0xE796, "\xA6\xF3"},
      {"row A6", 0xE797, "\xA6\xF6"},
      {"row A6", 0xE79F, "\xA6\xFE"},
      {"row A7", 0xE7A0, "\xA7\xC2"},
      {"row A7", 0xE7AE, "\xA7\xD0"},
      {"row A7", 0xE7AF, "\xA7\xF2"},
      {"row A7", 0xE7BB, "\xA7\xFE"},
      {"row A8", 0xE7BC, "\xA8\x96"},
      {"row A8", 0xE7C6, "\xA8\xA0"},
      {"row A8, a run of one", 0xE7C7, "\xA8\xBC"},
      {"row A8, a run of one", 0xE7C8, "\xA8\xBF"},
      {"row A8", 0xE7C9, "\xA8\xC1"},
      {"row A8", 0xE7CC, "\xA8\xC4"},
      {"row A8", 0xE7CD, "\xA8\xEA"},
      {"row A8", 0xE7E1, "\xA8\xFE"},
      {"row A9, a run of one", 0xE7E2, "\xA9\x58"},
      {"row A9, a run of one", 0xE7E3, "\xA9\x5B"},
      {"row A9", 0xE7E4, "\xA9\x5D"},
      {"row A9", 0xE7E6, "\xA9\x5F"},
      {"row A9", 0xE7E7, "\xA9\x89"},
      {"row A9", 0xE7F3, "\xA9\x95"},
      {"row A9", 0xE7F4, "\xA9\x97"},
      {"row A9", 0xE800, "\xA9\xA3"},
      {"row A9", 0xE801, "\xA9\xF0"},
      {"row A9", 0xE80F, "\xA9\xFE"},
      {"row D7", 0xE810, "\xD7\xFA"},
      {"row D7", 0xE814, "\xD7\xFE"},
      {"row FE below 7F", 0xE815, "\xFE\x50"},
      {"row FE below 7F", 0xE843, "\xFE\x7E"},
      {"row FE above 7F", 0xE844, "\xFE\x80"},
      {"row FE above 7F, the last", 0xE864, "\xFE\xA0"},
      {"the single byte FF", 0xF8F5, "\xFF"},
      {"after the last run", 0xE865, nullptr},
      {"before the single byte", 0xF8F4, nullptr},
      {"after the single byte", 0xF8F6, nullptr},
      {"end of the private-use area", 0xF8FF, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " U+" << std::hex << c.codePoint);
    std::string out = "unchanged";
    EXPECT_EQ(CodePointToAnsi(c.codePoint, &out), c.want != nullptr);
    EXPECT_EQ(out, c.want ? c.want : "unchanged");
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
