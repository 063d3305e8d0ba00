// The business codes and the creators of their handlers: one table, read-only.
#pragma once

namespace zv {

class ZV_Function;
using FunctionCreator = ZV_Function* (*)();

struct HandlerEntry {
  const char* code;
  FunctionCreator create;
  const char* comment;  // the `comment` attribute of the handler's response
};

// The table of business codes, in registration order and ended by an all-null entry. The
// handlers define it (handlers/handler_table.cc), so the framework includes no handler.
extern const HandlerEntry kHandlers[];
// The entries of kHandlers before its end.
extern const int kHandlerCount;

// A fresh handler for the business code (ASCII case ignored), holding its entry; or null.
ZV_Function* CreateFunction(const char* code);
// The entry of a code (ASCII case ignored), or null.
const HandlerEntry* FindHandler(const char* code);

}  // namespace zv

namespace zv {
// Handlers that only a test binary registers, looked up after the table.
void SetTestHandlers(const HandlerEntry* table, int count);
}  // namespace zv
