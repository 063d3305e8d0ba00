#include "codecs/mx_registry.h"

#include <iterator>

#include "codecs/mx_escfp.h"
#include "codecs/mx_jdcfp.h"
#include "codecs/mx_jsfp.h"
#include "codecs/mx_zzs.h"
#include "util/text/crt.h"

namespace zv {

// One row per invoice type the library serves.
const MxFunctionEntry kMxFunctions[] = {
    {"026", &CreateMx<ZV_MxDzfp>},
    {"025", &CreateMx<ZV_MxJsfp>},
    {"006", &CreateMx<ZV_MxEscfp>},
    {"005", &CreateMx<ZV_MxJdcfp>},
    {"007", &CreateMx<ZV_MxPtfp>},
    {"004", &CreateMx<ZV_MxZyfp>},
};
const size_t kMxFunctionCount = std::size(kMxFunctions);

MxFunctionCreator FindMxCreator(const MxFunctionEntry* table, size_t count, const char* code) {
  if (!table || !code) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (table[i].code && table[i].create && EqualsIgnoringAsciiCase(table[i].code, code))
      return table[i].create;
  }
  return nullptr;
}

ZV_MxFunction* CreateMxFunction(const char* code) {
  MxFunctionCreator create = FindMxCreator(kMxFunctions, kMxFunctionCount, code);
  return create ? create() : nullptr;
}

}  // namespace zv
