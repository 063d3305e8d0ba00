/*
 * Keeps the codecs' result texts in one table and finds a text by its code's distance from
 * kMxBase.
 */
#include "codecs/mx_messages.h"

namespace zv {
namespace {

// Position is the mapping: code kMxBase + 6 reads entry 6, so an insertion in the middle would
// shift every later text.
constexpr const char* kMxMessages[kMxMessageCount] = {
    "成功",
    "费用项目条数有误",
    "清单项目条数有误",
    "其它项目条数有误",
    "解析税控设备发票时未设置发票代码长度",
    "解析税控设备发票时未设置发票号码长度",
    "解析税控盘发票长度有误",
    "费用项目条数最多8条",
    "清单项目条数最多2000条",
    "其它项目条数最多255条",
    "签名参数长度不合法",
    "发票查询未设置报文序号",
    "红字发票金额超出限制",
    "红字发票超出限定天数",
    "作废金额不等于原发票金额",
    "作废日期格式错误",
    "开票日期格式错误",
    "跨月不能作废",
    "此发票已开负数发票，不能作废",
    "已抄报发票不能作废",
    "清单标志格式错误",
    "成品油发票不允许带清单",
    "成品油发票不允许使用差额征收、减按计征开票",
    "成品油发票商品编码不能为非成品油编码",
    "非成品油发票商品编码不能为成品油商品编码",
    "成品油发票数量不能为负或为空",
    "成品油发票单位只能为吨或升",
};

}  // namespace

const char* MxMessageText(int64_t code) {
  if (code < kMxBase || code >= kMxBase + kMxMessageCount) return nullptr;
  return kMxMessages[code - kMxBase];
}

}  // namespace zv
