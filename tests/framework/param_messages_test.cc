// The request-validation messages, byte for byte: callers compare them.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/param_messages.h"

namespace zv {
namespace {

TEST(ParamMessagesTest, EveryTextAsCallersExpectIt) {
  const struct {
    int64_t code;
    const char* text;
  } rows[] = {
      {0x1000000, "成功"},
      {0x1000001, "税控设备口令长度错误"},
      {0x1000002, "APP不是数字"},
      {0x1000003, "APP数字错误"},
      {0x1000004, "纳税人识别号格式有误"},
      {0x1000005, "发票类型格式有误"},
      {0x1000006, "输入盘号与当前盘号不一致"},
      {0x1000007, "输入税号与当前税号不一致"},
      {0x1000008, "税控盘编号格式有误"},
      {0x1000009, "报税盘编号格式有误"},
      {0x100000A, "操作类型格式有误"},
      {0x100000B, "查询方式格式有误"},
      {0x100000C, "查询类型格式有误"},
      {0x100000D, "查询条件格式有误"},
      {0x100000E, "简易版税控盘发票查询不支持按时间查询"},
      {0x100000F, "发票查询按号码段查询，起始号码不能大于终止号码"},
      {0x1000010, "简易版税控盘发票查询只能查询一张发票"},
      {0x1000011, "发票查询按日期查询，起始日期不能大于终止日期"},
      {0x1000012, "未定义的发票类型"},
      {0x1000013, "此接口仅支持简易盘"},
      {0x1000014, "作废份数格式有误"},
      {0x1000015, "发票代码格式有误"},
      {0x1000016, "发票号码格式有误"},
      {0x1000017, "作废发票或开具红字发票，原发票已开作废发票"},
      {0x1000018, "作废发票或开具红字发票，原发票为空白发票"},
      {0x1000019, "作废发票或开具红字发票,原发票状态异常"},
      {0x100001A, "作废发票或开具红字发票，原发票不在本税控盘中"},
      {0x100001B, "超出发票开具截止时间"},
      {0x100001C, "未到设备启用时间"},
      {0x100001D, "该发票类型不能开具作废发票"},
      {0x100001E, "成品油增值税专票不能作废"},
      {0x100001F, "作废成品油发票时发票状态异常"},
      {0x1000020, "成品油库存操作类型格式有误"},
      {0x1000021, "税控盘当前状态为下载进行中"},
      {0x1000022, "税控盘当前状态为退回进行中"},
      {0x1000023, "税控盘当前状态为开具进行中"},
      {0x1000024, "非成品油企业不允许作废或开具成品油发票"},
      {0x1000025, "成品油企业未到起始日期或超过终止日期"},
      {0x1000026, "盘内库存不足，请确认库存"},
      {0x1000028, "未到抄报日期"},
      {0x1000029, "税控盘内发票段数已满，不能再往此税控盘分发发票"},
      {0x100002A, "操作类型格式有误"},
      {0x100002B, "原数据格式有误"},
      {0x100002C, "文件路径格式有误"},
      {0x100002D, "创建或打开文件失败"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_STREQ(ParamMessage(row.code), row.text);
  }
}

TEST(ParamMessagesTest, GapsAndCodesOutsideTheTableAreEmpty) {
  EXPECT_STREQ(ParamMessage(0x1000027), "");
  EXPECT_STREQ(ParamMessage(0x100002E), "");
  EXPECT_STREQ(ParamMessage(0xFFFFFF), "");
  EXPECT_STREQ(ParamMessage(-1), "");
}

TEST(ParamMessagesTest, TheCommaOfEntry19IsAscii) {
  // GBK of the text is compared elsewhere; here only the one ASCII comma among full-width ones.
  EXPECT_NE(std::strchr(ParamMessage(0x1000019), ','), nullptr);
  EXPECT_EQ(std::strchr(ParamMessage(0x1000018), ','), nullptr);
}

}  // namespace
}  // namespace zv
