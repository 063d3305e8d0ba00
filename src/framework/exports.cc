// The two exported functions. Nothing thrown inside may cross them.
#define ZV_BUILDING_LIBRARY 1
#include <cstdlib>
#include <mutex>
#include <string>

#include "framework/envelope.h"
#include "framework/request.h"
#include "platform/platform.h"
#include "util/log/log.h"
#include "zv_api.h"

namespace {

// The device session is process-wide; overlapping calls wait here instead of interleaving
// their device calls.
std::mutex& RequestMutex() {
  static std::mutex* mutex = new std::mutex;  // never destroyed: calls may come during exit
  return *mutex;
}

// The host program does not change while the library is loaded: its path is read once.
const std::string& HostProgramPath() {
  static const std::string* path = new std::string(zv::platform::ExecutablePath());
  return *path;
}

void LogCallStart() {
  try {
    zv::LogPlain("Zovo-exe", HostProgramPath().c_str());
    zv::LogPlain("Zovo-Version", "1.0.0.2");
  } catch (...) {
  }
}

char* ServeFailureEnvelope() {
  try {
    return zv::ErrorResponseOnHeap(zv::kMalformedRequest, zv::kInternalFailureMsg);
  } catch (...) {
  }
  return nullptr;
}

// The answer is already in the caller's heap: it is handed over as it is, never copied again.
char* ServeOrAnswerFailure(const char* request) {
  try {
    return zv::ServeRequest(request);
  } catch (...) {
  }
  return ServeFailureEnvelope();
}

}  // namespace

extern "C" ZV_EXPORT void ZV_CALL ZV_OperateDisk(const char* request, char** out) {
  const zv::LogCallScope logCall;
  LogCallStart();
  if (out == nullptr) return;
  *out = nullptr;
  try {
    const char* text = request ? request : "";
    std::lock_guard<std::mutex> lock(RequestMutex());
    zv::LogRequestReceived("OptD-InputInfo", text);
    *out = ServeOrAnswerFailure(text);
    zv::LogScrambled("OptD-OutputInfo", *out ? *out : "");
  } catch (...) {
    // Only the lock itself can get here; the caller still gets an answer when one can be made.
    if (*out == nullptr) *out = ServeFailureEnvelope();
  }
}

extern "C" ZV_EXPORT void ZV_CALL ZV_FreeMemory(char** response) {
  const zv::LogCallScope logCall;
  try {
    zv::LogPlain("Free-In", "In");
  } catch (...) {
  }
  if (response != nullptr) {
    std::free(*response);
    *response = nullptr;
  }
  try {
    zv::LogPlain("Free-Out", "over");
  } catch (...) {
  }
}
