// The business codes the library serves, with the comment each response carries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/function_registry.h"
#include "framework/zv_function.h"

namespace zv {
namespace {

TEST(FunctionRegistryTest, RegistersExactlyTheBuiltCodesInOrderWithTheirComments) {
  const std::vector<std::pair<std::string, std::string>> want = {
      {"BGXXXP", "变更信息写盘"},
      {"CPYKCCX", "成品油库存查询"},
      {"CPYKCGX", "成品油库存更新"},
      {"DFSYZ", "读分散因子"},
      {"FPCX", "发票查询"},
      {"FPGX", "发票更新"},
      {"FPKJ", "发票开具"},
      {"FPQMYQ", "发票签名验签"},
      {"FPSC", "发票上传"},
      {"FPZF", "发票作废"},
      {"GPXXCX", "购票信息查询"},
      {"GPXXXP", "购票信息写盘"},
      {"HDBMXXCX", "核定编码信息查询"},
      {"HDSLCX", "核定税率查询"},
      {"HZSJCX", "汇总数据查询"},
      {"JKHC", "监控回传"},
      {"JKSJCX", "监控数据查询"},
      {"KLBG", "口令变更"},
      {"XSZMW", "写时钟密文"},
      {"YSCLBCX", "已上传列表查询"},
      {"SJJJM", "数据加解密"},
      {"SKSBJC", "税控设备检测"},
      {"SKSBSJDQ", "税控设备数据读取"},
      {"SKSBSJXR", "税控设备数据写入"},
      {"SKSBXXCX", "税控设备信息查询"},
      {"SLTJXX", "税率统计信息"},
      {"TJXXCX", "统计信息查询"},
      {"YCBGQQ", "远程变更请求"},
      {"YCBGXP", "远程变更写盘"},
      {"ZSKLXG", "证书口令修改"},
      {"ZSKLYZ", "证书口令验证"},
      {"ZSXXCX", "证书信息查询"},
  };
  std::vector<std::pair<std::string, std::string>> got;
  for (int i = 0; i < kHandlerCount; ++i) got.emplace_back(kHandlers[i].code, kHandlers[i].comment);
  EXPECT_EQ(got, want);
}

TEST(FunctionRegistryTest, LooksUpWithoutRegardToAsciiCase) {
  for (const char* code : {"SKSBJC", "sksbjc", "SksbJc"}) {
    SCOPED_TRACE(code);
    std::unique_ptr<ZV_Function> handler(CreateFunction(code));
    EXPECT_NE(handler, nullptr);
  }
  for (const char* code : {"SKSBJC ", "SKSBJ", "", "SKSBJCX"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(CreateFunction(code), nullptr);
  }
  EXPECT_EQ(CreateFunction(nullptr), nullptr);
}

TEST(FunctionRegistryTest, EveryCallMakesAFreshHandlerReportingSuccess) {
  std::unique_ptr<ZV_Function> first(CreateFunction("SKSBXXCX"));
  std::unique_ptr<ZV_Function> second(CreateFunction("SKSBXXCX"));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->ErrorCode, 0);
  EXPECT_EQ(first->ErrorMsg, "成功");
  EXPECT_STREQ(first->OilCodes[0], "1070101010100000000");
  EXPECT_STREQ(first->OilCodes[20], "1070101030300000000");
  EXPECT_STREQ(first->OilCodes[21], "");
  EXPECT_STREQ(first->OilCodes[29], "");
}

}  // namespace
}  // namespace zv
