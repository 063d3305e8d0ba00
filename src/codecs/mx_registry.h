// Invoice-type code -> codec creator. One table in mx_registry.cc, read-only, looked up without
// regard to the case of ASCII letters.
#pragma once
#include <cstddef>
#include <new>

#include "codecs/mx_function.h"

namespace zv {

using MxFunctionCreator = ZV_MxFunction* (*)();

struct MxFunctionEntry {
  const char* code;
  MxFunctionCreator create;
};

// A new codec for the invoice-type code, owned by the caller; null for a null or unknown code
// (or when memory runs out).
ZV_MxFunction* CreateMxFunction(const char* code);
// The table of invoice types and their codecs.
extern const MxFunctionEntry kMxFunctions[];
extern const size_t kMxFunctionCount;
// Lookup over any table; CreateMxFunction is this over the registry.
MxFunctionCreator FindMxCreator(const MxFunctionEntry* table, size_t count, const char* code);

// The creator of each codec class: allocation failure gives null, never an exception.
template <class Codec>
ZV_MxFunction* CreateMx() {
  return new (std::nothrow) Codec();
}

}  // namespace zv
