// The exported functions: one lock, the journal, injected faults and answers, the state file.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "emu_control.h"
#include "emu_engine.h"
#include "emu_text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zvemu {

namespace {

struct Fault {
  int result;
  int status;
};

// The names of the most recent calls, oldest first. A ring, so that a process that prepares or
// serves many thousands of invoices keeps a journal of constant size; it holds far more calls
// than any one test makes between two clears.
class Journal {
 public:
  static constexpr size_t kCalls = 8192;

  void Add(const char* name) {
    if (names_.size() == kCalls) names_.pop_front();
    names_.emplace_back(name);
  }
  void clear() { names_.clear(); }
  std::string Text() const {
    std::string text;
    for (const std::string& name : names_) text.append(name).push_back('\n');
    return text;
  }

 private:
  std::deque<std::string> names_;
};

// Everything the device library holds for the process; one lock serialises its callers.
struct Library {
  std::mutex mutex;
  bool loaded = false;
  std::string state_path;
  Engine engine;
  Journal journal;
  std::string journal_copy;
  std::map<std::string, std::deque<Fault>> faults;
  std::map<std::string, std::deque<std::string>> answers;
  std::set<char*> held;
};

Library& Lib() {
  static Library* library = new Library;  // never destroyed: callers may outlive static exit
  return *library;
}

DeviceState DefaultState() {
  DeviceState state;
  std::string error;
  ParseState(DefaultProfileText(), &state, &error);
  return state;
}

std::string ReadFile(const std::string& path, bool* found) {
  std::ifstream file(path, std::ios::binary);
  *found = static_cast<bool>(file);
  std::ostringstream text;
  if (*found) text << file.rdbuf();
  return text.str();
}

bool ReplaceFile(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// A new state file is written beside the old one and then takes its place, so that a reader
// never sees half a state.
bool SaveState(Library& lib) {
  if (lib.state_path.empty()) return true;
  std::string temporary = lib.state_path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << SerializeState(lib.engine.state());
    file.flush();
    if (!file) return false;
  }
  return ReplaceFile(temporary, lib.state_path);
}

// The state stored at `path`, when it holds one. An unreadable state is kept aside for
// inspection rather than overwritten; a path that gives no text at all (an empty file, a
// folder) is left as it is.
bool LoadSavedState(const std::string& path, DeviceState* state) {
  bool found = false;
  std::string text = ReadFile(path, &found);
  std::string error;
  if (found && ParseState(text, state, &error)) return true;
  if (found && !text.empty()) ReplaceFile(path, path + ".bad");
  return false;
}

void EnsureLoaded(Library& lib) {
  if (lib.loaded) return;
  lib.loaded = true;
  const char* path = std::getenv("ZVEMU_STATE");
  lib.state_path = path ? path : "";
  DeviceState state;
  if (lib.state_path.empty() || !LoadSavedState(lib.state_path, &state)) state = DefaultState();
  lib.engine.Reset(state);
  // What was just read, or the profile, needs no storing until the device changes.
  lib.engine.clear_dirty();
}

// Finishes a call: a changed state is stored before the caller sees the result.
int Finish(Library& lib, int result) {
  if (!lib.engine.dirty()) return result;
  lib.engine.clear_dirty();
  return SaveState(lib) ? result : kStateNotStored;
}

bool TakeFault(Library& lib, const char* name, int* result) {
  auto found = lib.faults.find(name);
  if (found == lib.faults.end() || found->second.empty()) return false;
  Fault fault = found->second.front();
  found->second.pop_front();
  if (fault.result == -1) lib.engine.set_last_status(static_cast<uint16_t>(fault.status));
  *result = fault.result;
  return true;
}

bool TakeAnswer(Library& lib, const char* name, std::string* text) {
  auto found = lib.answers.find(name);
  if (found == lib.answers.end() || found->second.empty()) return false;
  *text = found->second.front();
  found->second.pop_front();
  return true;
}

// Copies an answer into the caller's 8192-byte buffer; a longer one is refused, never cut.
int WriteOut(Engine& engine, char* out, const std::string& text) {
  if (text.size() > kBufferLimit) return engine.Refuse(0x2100);
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 0;
}

// A new state with a fresh session, and nothing left of earlier faults, answers and calls.
void StartOver(Library& lib, const DeviceState& state) {
  lib.engine.Reset(state);
  lib.faults.clear();
  lib.answers.clear();
  lib.journal.clear();
}

// Runs `body` under the lock; nothing it throws leaves the library.
template <typename R, typename F>
R Locked(R fallback, F body) {
  try {
    Library& lib = Lib();
    std::lock_guard<std::mutex> lock(lib.mutex);
    EnsureLoaded(lib);
    return body(lib);
  } catch (...) {
    return fallback;
  }
}

// Runs one call: journal, an injected fault (one for the call's `detail` name first, when given)
// or answer, else the device itself. A text answer is copied into `out` (when given) and kept in
// `keep` (when given).
int Call(const char* name, char* out, std::string* keep,
         const std::function<int(Engine&, std::string*)>& body, const std::string& detail = "") {
  return Locked(kInternalError, [&](Library& lib) {
    lib.journal.Add(name);
    int result = 0;
    if (!detail.empty() && TakeFault(lib, detail.c_str(), &result)) return result;
    if (TakeFault(lib, name, &result)) return result;
    std::string text;
    bool answered = TakeAnswer(lib, name, &text);
    if (!answered) result = body(lib.engine, &text);
    if (result == 0 && out) result = WriteOut(lib.engine, out, text);
    if (result == 0 && keep) *keep = std::move(text);
    return Finish(lib, result);
  });
}

int Call(const char* name, char* out, const std::function<int(Engine&, std::string*)>& body) {
  return Call(name, out, nullptr, body);
}

std::string Text(const char* text) { return text ? text : ""; }

int ControlCall(const std::function<int(Library&)>& body) {
  return Locked(kInternalError, [&](Library& lib) { return Finish(lib, body(lib)); });
}

}  // namespace

}  // namespace zvemu

using zvemu::Call;
using zvemu::Engine;
using zvemu::kNullArgument;
using zvemu::Text;

extern "C" {

int ZV_OpenApp(unsigned char app, char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_OpenApp", out, [&](Engine& e, std::string* t) { return e.OpenApp(app, t); });
}

int ZV_CloseApp(void) {
  return Call("ZV_CloseApp", nullptr, [](Engine& e, std::string*) { return e.CloseApp(); });
}

int ZV_CheckPIN(char* pin) {
  if (!pin) return kNullArgument;
  return Call("ZV_CheckPIN", nullptr, [&](Engine& e, std::string*) { return e.CheckPin(pin); });
}

int ZV_ModifyPIN(char* old_pin, char* new_pin) {
  if (!old_pin || !new_pin) return kNullArgument;
  return Call("ZV_ModifyPIN", nullptr,
              [&](Engine& e, std::string*) { return e.ModifyPin(old_pin, new_pin); });
}

int ZV_GetClock(char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_GetClock", out, [](Engine& e, std::string* t) { return e.GetClock(t); });
}

int ZV_SetClock(unsigned char kind, char* szmw) {
  return Call("ZV_SetClock", nullptr,
              [&](Engine& e, std::string*) { return e.WriteClock(kind, Text(szmw)); });
}

int ZV_ReadManageData(unsigned char item, char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_ReadManageData", out, nullptr,
              [&](Engine& e, std::string* t) { return e.ReadManageData(item, t); },
              "ZV_ReadManageData:" + std::to_string(item));
}

int ZV_WriteManageData(unsigned char kind, char* data) {
  return Call("ZV_WriteManageData", nullptr,
              [&](Engine& e, std::string*) { return e.WriteManageData(kind, Text(data)); });
}

int ZV_SendManageData(unsigned char kind, char* data, char* /*extra*/) {
  return Call("ZV_SendManageData", nullptr,
              [&](Engine& e, std::string*) { return e.SendManageData(kind, Text(data)); });
}

int ZV_QueryInvoType(char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_QueryInvoType", out, [](Engine& e, std::string* t) { return e.QueryInvoType(t); });
}

int ZV_SelectInvoType(unsigned char type, char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_SelectInvoType", out,
              [&](Engine& e, std::string* t) { return e.SelectInvoType(type, t); });
}

int ZV_QueryInvoSection(unsigned char kind, char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_QueryInvoSection", out,
              [&](Engine& e, std::string* t) { return e.QueryInvoSection(kind, t); });
}

int ZV_WriteInvoSection(unsigned char kind, unsigned char /*sub*/, char* data) {
  return Call("ZV_WriteInvoSection", nullptr,
              [&](Engine& e, std::string*) { return e.WriteInvoSection(kind, Text(data)); });
}

int ZV_MakeoutInvo(unsigned char negative, char* record, char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_MakeoutInvo", out, [&](Engine& e, std::string* t) {
    return e.MakeoutInvo(negative == 1, Text(record), t);
  });
}

int ZV_BlankoutInvo(char* data) {
  return Call("ZV_BlankoutInvo", nullptr,
              [&](Engine& e, std::string*) { return e.BlankoutInvo(Text(data)); });
}

int ZV_SignInvo(unsigned char kind, char* data) {
  return Call("ZV_SignInvo", nullptr,
              [&](Engine& e, std::string*) { return e.SignInvo(kind, Text(data)); });
}

int ZV_QuerySummary(char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_QuerySummary", out, [](Engine& e, std::string* t) { return e.QuerySummary(t); });
}

// The result is the library's own allocation; it stays valid until ZV_FreeMemory gives it back.
int ZV_QueryInvo(int mode, char* condition, int /*reserved*/, char** result) {
  if (!result) return kNullArgument;
  *result = nullptr;
  std::string text;
  int r = Call("ZV_QueryInvo", nullptr, &text, [&](Engine& e, std::string* t) {
    return e.QueryInvo(mode, Text(condition), t);
  });
  if (r != 0) return r;
  return zvemu::Locked(zvemu::kOutOfMemory, [&](zvemu::Library& lib) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return zvemu::kOutOfMemory;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    lib.held.insert(copy);
    *result = copy;
    return 0;
  });
}

int ZV_FreeMemory(char** result) {
  return zvemu::Locked(zvemu::kInternalError, [&](zvemu::Library& lib) {
    lib.journal.Add("ZV_FreeMemory");
    if (!result) return kNullArgument;
    // Only what this library handed out is freed; anything else is left to its owner.
    auto found = lib.held.find(*result);
    if (found != lib.held.end()) {
      std::free(*found);
      lib.held.erase(found);
    }
    *result = nullptr;
    return 0;
  });
}

int ZV_ReadLastDeclareDate(unsigned char item, char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_ReadLastDeclareDate", out, nullptr,
              [&](Engine& e, std::string* t) { return e.ReadLastDeclareDate(item, t); },
              "ZV_ReadLastDeclareDate:" + std::to_string(item));
}

int ZV_UpdateUploadInfo(unsigned char accepted, char* scqrbw) {
  return Call("ZV_UpdateUploadInfo", nullptr,
              [&](Engine& e, std::string*) { return e.UpdateUploadInfo(accepted == 1, Text(scqrbw)); });
}

int ZV_UpdateStockInfo(unsigned char kind, char* cpykcmw) {
  return Call("ZV_UpdateStockInfo", nullptr,
              [&](Engine& e, std::string*) { return e.UpdateStockInfo(kind, Text(cpykcmw)); });
}

int ZV_ReadCommonData(char* command, char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_ReadCommonData", out,
              [&](Engine& e, std::string* t) { return e.ReadCommonData(Text(command), t); });
}

int ZV_WriteCommonData(char* command_and_data) {
  return Call("ZV_WriteCommonData", nullptr,
              [&](Engine& e, std::string*) { return e.WriteCommonData(Text(command_and_data)); });
}

int ZV_GetRand(unsigned char bytes, char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_GetRand", out, [&](Engine& e, std::string* t) { return e.GetRand(bytes, t); });
}

int ZV_ClientGenerateInsideAuth(char* server_rand, char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_ClientGenerateInsideAuth", out,
              [&](Engine& e, std::string* t) { return e.GenerateInsideAuth(Text(server_rand), t); });
}

int ZV_ClientExeSafeCmd(char* command) {
  return Call("ZV_ClientExeSafeCmd", nullptr,
              [&](Engine& e, std::string*) { return e.CheckSecureText(Text(command), true); });
}

int ZV_ClientUpdateKey(char* gxmymw) {
  return Call("ZV_ClientUpdateKey", nullptr,
              [&](Engine& e, std::string*) { return e.CheckSecureText(Text(gxmymw), false); });
}

int ZV_GetLastErr(char* out) {
  if (!out) return kNullArgument;
  return Call("ZV_GetLastErr", out, [](Engine& e, std::string* t) {
    *t = "09" + zvemu::HexUpper(e.last_status(), 4);
    return 0;
  });
}

int ZV_DataEnDecrypt(unsigned char mode, unsigned char* in, unsigned long in_len, unsigned char* out,
                     unsigned long& out_len) {
  if (!in || !out) return kNullArgument;
  std::string claimed;
  int r = Call("ZV_DataEnDecrypt", nullptr, &claimed, [&](Engine& e, std::string*) {
    return e.DataEnDecrypt(mode, in, in_len, out);
  });
  if (r == 0) out_len = claimed.empty() ? in_len : std::strtoul(claimed.c_str(), nullptr, 10);
  return r;
}

int ZVEmu_Reset(void) {
  return zvemu::ControlCall([](zvemu::Library& lib) {
    zvemu::StartOver(lib, zvemu::DefaultState());
    return 0;
  });
}

int ZVEmu_LoadProfile(const char* text) {
  if (!text) return kNullArgument;
  return zvemu::ControlCall([&](zvemu::Library& lib) {
    zvemu::DeviceState state;
    std::string error;
    if (!zvemu::ParseState(text, &state, &error)) return -1;
    zvemu::StartOver(lib, state);
    return 0;
  });
}

const char* ZVEmu_DefaultProfile(void) { return zvemu::DefaultProfileText(); }

int ZVEmu_FailNext(const char* function, int result, int status) {
  if (!function) return kNullArgument;
  return zvemu::ControlCall([&](zvemu::Library& lib) {
    lib.faults[function].push_back(zvemu::Fault{result, status});
    return 0;
  });
}

int ZVEmu_SetAnswer(const char* function, const char* text) {
  if (!function || !text) return kNullArgument;
  return zvemu::ControlCall([&](zvemu::Library& lib) {
    lib.answers[function].push_back(text);
    return 0;
  });
}

const char* ZVEmu_Journal(void) {
  return zvemu::Locked<const char*>("", [](zvemu::Library& lib) {
    lib.journal_copy = lib.journal.Text();
    return lib.journal_copy.c_str();
  });
}

void ZVEmu_ClearJournal(void) {
  zvemu::Locked(0, [](zvemu::Library& lib) {
    lib.journal.clear();
    return 0;
  });
}

int ZVEmu_HeldResults(void) {
  return zvemu::Locked(-1, [](zvemu::Library& lib) { return static_cast<int>(lib.held.size()); });
}

int ZVEmu_SetClock(const char* clock) {
  if (!clock) return kNullArgument;
  return zvemu::ControlCall([&](zvemu::Library& lib) { return lib.engine.SetClock(clock) ? 0 : -1; });
}

int ZVEmu_SetPin(const char* pin) {
  if (!pin) return kNullArgument;
  std::string text = pin;
  if (text.empty() || text.size() > 8) return -1;
  return zvemu::ControlCall([&](zvemu::Library& lib) {
    lib.engine.SetPin(text);
    return 0;
  });
}

}  // extern "C"
