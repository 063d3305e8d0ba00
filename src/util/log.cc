// Placeholder until the log lands: entries go nowhere.
#include "util/log.h"

namespace zv {
void LogPlain(const char*, const char*) {}
void LogScrambled(const char*, const char*) {}
void LogRequestReceived(const char*, const char*) {}
}  // namespace zv
