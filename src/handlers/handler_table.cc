#include "framework/function_registry.h"

#include <cstring>
#include <new>

#include "framework/zv_function.h"
#include "handlers/zv_bgxxxp.h"
#include "handlers/zv_cpykccx.h"
#include "handlers/zv_cpykcgx.h"
#include "handlers/zv_dfsyz.h"
#include "handlers/zv_fpcx.h"
#include "handlers/zv_fpgx.h"
#include "handlers/zv_fpkj.h"
#include "handlers/zv_fpqmyq.h"
#include "handlers/zv_fpsc.h"
#include "handlers/zv_fpzf.h"
#include "handlers/zv_gpxxcx.h"
#include "handlers/zv_gpxxxp.h"
#include "handlers/zv_hdbmxxcx.h"
#include "handlers/zv_hdslcx.h"
#include "handlers/zv_hzsjcx.h"
#include "handlers/zv_jkhc.h"
#include "handlers/zv_jksjcx.h"
#include "handlers/zv_klbg.h"
#include "handlers/zv_sjjjm.h"
#include "handlers/zv_sksbjc.h"
#include "handlers/zv_sksbsjdq.h"
#include "handlers/zv_sksbsjxr.h"
#include "handlers/zv_sksbxxcx.h"
#include "handlers/zv_sltjxx.h"
#include "handlers/zv_tjxxcx.h"
#include "handlers/zv_xszmw.h"
#include "handlers/zv_ycbgqq.h"
#include "handlers/zv_ycbgxp.h"
#include "handlers/zv_ysclbcx.h"
#include "handlers/zv_zsklxg.h"
#include "handlers/zv_zsklyz.h"
#include "handlers/zv_zsxxcx.h"

namespace zv {

namespace {

// Every member has its own initializer: no value depends on the zero fill. The fill keeps what
// the memory held before (a previous request's PIN or key texts) out of a new handler's padding
// and the unused parts of its members. To the compiler the fill is dead, since the object's life
// begins with its constructor, and it may drop it once the constructor is inlined; the empty
// asm, which may read the memory, keeps it.
template <class T>
ZV_Function* Create() {
  void* memory = ::operator new(sizeof(T));
  std::memset(memory, 0, sizeof(T));
  __asm__ __volatile__("" : : "r"(memory) : "memory");
  try {
    return new (memory) T();
  } catch (...) {
    ::operator delete(memory);
    throw;
  }
}

}  // namespace

// In registration order; each code once. The comment is the one its response carries.
const HandlerEntry kHandlers[] = {
    {"BGXXXP", &Create<ZV_Bgxxxp>, "变更信息写盘"},
    {"CPYKCCX", &Create<ZV_Cpykccx>, "成品油库存查询"},
    {"CPYKCGX", &Create<ZV_Cpykcgx>, "成品油库存更新"},
    {"DFSYZ", &Create<ZV_Dfsyz>, "读分散因子"},
    {"FPCX", &Create<ZV_Fpcx>, "发票查询"},
    {"FPGX", &Create<ZV_Fpgx>, "发票更新"},
    {"FPKJ", &Create<ZV_Fpkj>, "发票开具"},
    {"FPQMYQ", &Create<ZV_Fpqmyq>, "发票签名验签"},
    {"FPSC", &Create<ZV_Fpsc>, "发票上传"},
    {"FPZF", &Create<ZV_Fpzf>, "发票作废"},
    {"GPXXCX", &Create<ZV_Gpxxcx>, "购票信息查询"},
    {"GPXXXP", &Create<ZV_Gpxxxp>, "购票信息写盘"},
    {"HDBMXXCX", &Create<ZV_Hdbmxxcx>, "核定编码信息查询"},
    {"HDSLCX", &Create<ZV_Hdslcx>, "核定税率查询"},
    {"HZSJCX", &Create<ZV_Hzsjcx>, "汇总数据查询"},
    {"JKHC", &Create<ZV_Jkhc>, "监控回传"},
    {"JKSJCX", &Create<ZV_Jksjcx>, "监控数据查询"},
    {"KLBG", &Create<ZV_Klbg>, "口令变更"},
    {"XSZMW", &Create<ZV_Xszmw>, "写时钟密文"},
    {"YSCLBCX", &Create<ZV_Ysclbcx>, "已上传列表查询"},
    {"SJJJM", &Create<ZV_Sjjjm>, "数据加解密"},
    {"SKSBJC", &Create<ZV_Sksbjc>, "税控设备检测"},
    {"SKSBSJDQ", &Create<ZV_Sksbsjdq>, "税控设备数据读取"},
    {"SKSBSJXR", &Create<ZV_Sksbsjxr>, "税控设备数据写入"},
    {"SKSBXXCX", &Create<ZV_Sksbxxcx>, "税控设备信息查询"},
    {"SLTJXX", &Create<ZV_Sltjxx>, "税率统计信息"},
    {"TJXXCX", &Create<ZV_Tjxxcx>, "统计信息查询"},
    {"YCBGQQ", &Create<ZV_Ycbgqq>, "远程变更请求"},
    {"YCBGXP", &Create<ZV_Ycbgxp>, "远程变更写盘"},
    {"ZSKLXG", &Create<ZV_Zsklxg>, "证书口令修改"},
    {"ZSKLYZ", &Create<ZV_Zsklyz>, "证书口令验证"},
    {"ZSXXCX", &Create<ZV_Zsxxcx>, "证书信息查询"},
    {nullptr, nullptr, nullptr},  // end
};

const int kHandlerCount = sizeof kHandlers / sizeof kHandlers[0] - 1;

}  // namespace zv
