#include "codecs/big_decimal.h"

namespace zv {
}  // namespace zv
