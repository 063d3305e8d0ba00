#include "framework/function_registry.h"

#include "framework/zv_function.h"
#include "util/text/crt.h"

namespace zv {

namespace {

// Null and 0 mean no test table: the search loop then makes no pass and the null pointer is never
// read.
const HandlerEntry* g_testHandlers = nullptr;
int g_testHandlerCount = 0;

const HandlerEntry* FindIn(const HandlerEntry* table, int count, const char* code) {
  for (int i = 0; i < count; ++i)
    if (EqualsIgnoringAsciiCase(table[i].code, code)) return &table[i];
  return nullptr;
}

}  // namespace

const HandlerEntry* FindHandler(const char* code) {
  if (code == nullptr) return nullptr;
  // The built-in table wins, so a test entry cannot replace a code that is already registered.
  if (const HandlerEntry* entry = FindIn(kHandlers, kHandlerCount, code)) return entry;
  return FindIn(g_testHandlers, g_testHandlerCount, code);
}

// The handler keeps its entry: its response carries the entry's code and comment.
ZV_Function* CreateFunction(const char* code) {
  const HandlerEntry* entry = FindHandler(code);
  if (entry == nullptr) return nullptr;
  ZV_Function* handler = entry->create();
  if (handler) handler->Entry = entry;
  return handler;
}

// Test binaries register handlers of their own through this seam; the product never calls it.
void SetTestHandlers(const HandlerEntry* table, int count) {
  // The table is not copied, so it must outlive every later lookup.
  g_testHandlers = table;
  g_testHandlerCount = count;
}

}  // namespace zv
