#include "codecs/mx_record.h"

namespace zv {
}  // namespace zv
