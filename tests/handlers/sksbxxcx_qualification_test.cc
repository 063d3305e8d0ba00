// SKSBXXCX's own reading of management data item 2 against hand-written device texts: the length
// byte at characters 6-7 and the qualification values cut from the text that follows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/function_registry.h"
#include "handlers/zv_sksbxxcx.h"
#include "support/fake_device.h"

namespace zv {
namespace {

using test::Fake;

// 48 characters: ten values of 2, 2, 2, 2, 2, 2, 16, 2, 16 and 2 characters.
const std::string kValues = "01" "02" "03" "04" "05" "06" "2025060120271231" "07" "2026010120261231" "08";

class SksbxxcxQualificationTest : public ::testing::Test {
 protected:
  void SetUp() override { test::InstallFakeDevice(); }

  // Runs the handler with a PIN against item 2 answered as text; the handler is returned.
  std::unique_ptr<ZV_Sksbxxcx> RunWithItem2(const std::string& text) {
    Fake().texts["ZV_ReadManageData:2"] = text;
    std::unique_ptr<ZV_Sksbxxcx> handler(static_cast<ZV_Sksbxxcx*>(CreateFunction("SKSBXXCX")));
    handler->sksbkl = "88888888";
    EXPECT_EQ(handler->Validate(), 0);
    EXPECT_EQ(handler->Execute(), 0);
    return handler;
  }
};

TEST_F(SksbxxcxQualificationTest, TheLengthByteIsReadAsItsTwoCharactersStand) {
  const struct {
    const char* name;
    std::string item2;
    std::string want;
  } cases[] = {
      {"18 bytes: all ten values", "000000" "18" + kValues + "FFFF", kValues},
      {"trailing white space of the values is removed", "000000" "03" "0102  ", "0102"},
      // A blank after the first digit is no digit: "1 " is 0x10, not 1.
      {"a blank in the length byte", "000000" "1 " + kValues, kValues.substr(0, 32)},
      {"a text ending inside the length byte", "0000001", ""},
      {"a text ending before the length byte", "000", ""},
      {"a length beyond the text", "000000" "ff" "0102", "0102"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunWithItem2(c.item2)->QualificationText, c.want);
  }
}

TEST_F(SksbxxcxQualificationTest, ValuesBeyondAShortTextAreEmptyAndTheAnswerIsStillMade) {
  std::unique_ptr<ZV_Sksbxxcx> handler = RunWithItem2("000000" "08" "0102030405060708");
  char* block = handler->BuildResponseOnHeap();
  const std::string response = block ? block : "";
  std::free(block);
  EXPECT_NE(response.find("<cpybs>06</cpybs>\n<cpybsyxq>0708</cpybsyxq>\n<cpybmdbs/>\n<cpybmdbsyxq/>\n<xtqy/>\n"
                          "<hydm/>\n<hymc/>\n<returncode>0</returncode>\n"),
            std::string::npos)
      << response;
}

}  // namespace
}  // namespace zv
