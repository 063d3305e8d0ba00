// A codec renewed between the records of a query answers every record exactly as a fresh codec
// does, also a voided blank paper after a full invoice, whose record carries far fewer fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codecs/mx_function.h"
#include "codecs/mx_registry.h"
#include "support/fixtures.h"

namespace zv {
namespace {

constexpr int kCodeDigits = 12;
constexpr int kNumberDigits = 8;

// The group of `record` as the codec answers it for the query's second record.
std::string SecondGroup(ZV_MxFunction& codec, const std::string& record) {
  codec.CodeDigits = kCodeDigits;
  codec.NumberDigits = kNumberDigits;
  std::string group;
  EXPECT_EQ(codec.ParseDeviceInvoice(record.c_str()), 0);
  codec.Xh = 2;
  EXPECT_EQ(codec.BuildGroupXml(group), 0);
  return group;
}

// The codec after it has read and answered `record` as the query's first record.
std::unique_ptr<ZV_MxFunction> AfterFirstRecord(const char* type, const std::string& record) {
  std::unique_ptr<ZV_MxFunction> codec(CreateMxFunction(type));
  if (!codec) return codec;
  codec->CodeDigits = kCodeDigits;
  codec->NumberDigits = kNumberDigits;
  std::string group;
  EXPECT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0);
  codec->Xh = 1;
  EXPECT_EQ(codec->BuildGroupXml(group), 0);
  codec->ResetRecord();
  return codec;
}

TEST(MxRenew, RenewedCodecAnswersTheNextRecordAsAFreshOne) {
  struct Case {
    const char* name;
    const char* type;
    const char* first;
    const char* second;
    bool resetAloneKeepsTexts;  // the first record's texts show when the codec is only reset
  };
  const Case cases[] = {
      {"ordinary VAT: a blank paper after a refined-oil invoice", "007", "zzs_007_oil.rec",
       "zzs_007_blank.rec", true},
      {"used car: a blank paper after a blue invoice", "006", "escfp_006_blue.rec",
       "escfp_006_blank.rec", true},
      {"motor vehicle: a blank paper after a red invoice", "005", "jdcfp_005_red.rec",
       "jdcfp_005_blank.rec", true},
      {"roll: a blue invoice after a red refined-oil one", "025", "jsfp_025_red_oil.rec",
       "jsfp_025_blue.rec", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = zvtest::LoadRecordFixture(c.first);
    const std::string second = zvtest::LoadRecordFixture(c.second);
    std::unique_ptr<ZV_MxFunction> fresh(CreateMxFunction(c.type));
    ASSERT_TRUE(fresh);
    const std::string want = SecondGroup(*fresh, second);

    std::unique_ptr<ZV_MxFunction> renewed = AfterFirstRecord(c.type, first);
    ASSERT_TRUE(renewed);
    ASSERT_TRUE(renewed->RenewForRecord());
    EXPECT_EQ(renewed->fplxdm, c.type);
    EXPECT_EQ(renewed->ErrorCode, 0);
    EXPECT_EQ(SecondGroup(*renewed, second), want);

    if (c.resetAloneKeepsTexts) {
      std::unique_ptr<ZV_MxFunction> reset = AfterFirstRecord(c.type, first);
      EXPECT_NE(SecondGroup(*reset, second), want);
    }
  }
}

// After a record the codec refused, renewing clears the error with everything else.
TEST(MxRenew, RenewingClearsTheErrorOfARefusedRecord) {
  std::unique_ptr<ZV_MxFunction> codec(CreateMxFunction("006"));
  ASSERT_TRUE(codec);
  codec->CodeDigits = kCodeDigits;
  codec->NumberDigits = kNumberDigits;
  EXPECT_NE(codec->ParseDeviceInvoice("0000"), 0);
  EXPECT_NE(codec->ErrorMsg, "");
  ASSERT_TRUE(codec->RenewForRecord());
  EXPECT_EQ(codec->ErrorCode, 0);
  EXPECT_EQ(codec->ErrorMsg, "");
  EXPECT_EQ(codec->CodeDigits, 0);  // as a fresh codec: the caller sets the widths again
}

}  // namespace
}  // namespace zv
