#include "framework/param_messages.h"

namespace zv {

namespace {
// Entry 0x19 has an ASCII comma where its neighbours have a full-width one, and 0x0A and 0x2A
// share a text: callers compare these bytes. 0x27 has no text.
constexpr const char* kParamMessages[kParamMessageCount] = {
    "成功",
    "税控设备口令长度错误",
    "APP不是数字",
    "APP数字错误",
    "纳税人识别号格式有误",
    "发票类型格式有误",
    "输入盘号与当前盘号不一致",
    "输入税号与当前税号不一致",
    "税控盘编号格式有误",
    "报税盘编号格式有误",
    "操作类型格式有误",
    "查询方式格式有误",
    "查询类型格式有误",
    "查询条件格式有误",
    "简易版税控盘发票查询不支持按时间查询",
    "发票查询按号码段查询，起始号码不能大于终止号码",
    "简易版税控盘发票查询只能查询一张发票",
    "发票查询按日期查询，起始日期不能大于终止日期",
    "未定义的发票类型",
    "此接口仅支持简易盘",
    "作废份数格式有误",
    "发票代码格式有误",
    "发票号码格式有误",
    "作废发票或开具红字发票，原发票已开作废发票",
    "作废发票或开具红字发票，原发票为空白发票",
    "作废发票或开具红字发票,原发票状态异常",
    "作废发票或开具红字发票，原发票不在本税控盘中",
    "超出发票开具截止时间",
    "未到设备启用时间",
    "该发票类型不能开具作废发票",
    "成品油增值税专票不能作废",
    "作废成品油发票时发票状态异常",
    "成品油库存操作类型格式有误",
    "税控盘当前状态为下载进行中",
    "税控盘当前状态为退回进行中",
    "税控盘当前状态为开具进行中",
    "非成品油企业不允许作废或开具成品油发票",
    "成品油企业未到起始日期或超过终止日期",
    "盘内库存不足，请确认库存",
    "",
    "未到抄报日期",
    "税控盘内发票段数已满，不能再往此税控盘分发发票",
    "操作类型格式有误",
    "原数据格式有误",
    "文件路径格式有误",
    "创建或打开文件失败",
};
}  // namespace

const char* ParamMessage(int64_t code) {
  const int64_t index = code - kParamBase;
  if (index < 0 || index >= kParamMessageCount) return "";
  return kParamMessages[index];
}

}  // namespace zv
