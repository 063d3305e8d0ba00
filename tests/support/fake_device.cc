/*
 * Stands in for the device library with functions that answer from one shared FakeDevice. A test
 * calls InstallFakeDevice, fills results and texts through the returned reference, runs the
 * product, then looks at calls and inputs. The table's functions note their text arguments first
 * and then go through Answer, which records the call and picks the result. Invoice queries are the
 * exception in memory handling: their text is a heap copy tracked in `held` until FreeMemory or
 * the next install releases it.
 */
#include "support/fake_device.h"

#include <cstdlib>
#include <cstring>

namespace zv::test {
namespace {

constexpr size_t kBufferSize = 8192;

FakeDevice& State() {
  static FakeDevice fake;
  return fake;
}

std::string Key(const char* name) { return name; }
std::string Key(const char* name, int argument) {
  return std::string(name) + ":" + std::to_string(argument);
}

// The result for the most specific key that has one, then the text on success.
int Answer(const std::string& key, const std::string& general, char* out) {
  FakeDevice& fake = State();
  // Recorded before the result is chosen, so calls that are set to fail appear in the journal too.
  fake.calls.push_back(key);
  int result = 0;
  // A specific entry wins even when it is 0: with "ZV_ReadManageData" set to 5 and
  // "ZV_ReadManageData:17" set to 0, item 17 succeeds while the other items fail with 5.
  if (fake.results.count(key)) result = fake.results[key];
  else if (fake.results.count(general)) result = fake.results[general];
  if (result != 0 || out == nullptr) return result;
  std::string text;
  // Looked up apart from the result, so a specific result can go with the general text. Without
  // either entry the caller gets an empty string.
  if (fake.texts.count(key)) text = fake.texts[key];
  else if (fake.texts.count(general)) text = fake.texts[general];
  // The set text is ignored here and the whole 8192 bytes are overwritten, so the caller's buffer
  // must be at least that large.
  if (fake.unterminated) {
    std::memset(out, 'A', kBufferSize);
    return 0;
  }
  // A text of 8192 bytes or more is cut to 8191, which leaves the last byte for the terminating
  // zero.
  const size_t length = text.size() < kBufferSize ? text.size() : kBufferSize - 1;
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
  return 0;
}

int Simple(const char* name, char* out) { return Answer(Key(name), Key(name), out); }
int WithArgument(const char* name, int argument, char* out) {
  return Answer(Key(name, argument), Key(name), out);
}
// A null argument is noted as "<null>", which keeps it apart from an empty string and keeps the
// order of inputs complete.
void Input(const char* text) { State().inputs.push_back(text != nullptr ? text : "<null>"); }

int QueryInvo(int mode, char* condition, int, char** result) {
  Input(condition);
  // No buffer is passed, so Answer only records the call and gives the result; the text is handed
  // out below as an allocation. On failure *result is not touched.
  const int code = WithArgument("ZV_QueryInvo", mode, nullptr);
  if (code != 0) return code;
  const std::string key = Key("ZV_QueryInvo", mode);
  FakeDevice& fake = State();
  // With no text set, the query still succeeds and yields an allocated empty string, not a null
  // pointer.
  const std::string text = fake.texts.count(key) ? fake.texts[key] : fake.texts["ZV_QueryInvo"];
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  fake.held.insert(copy);
  *result = copy;
  return 0;
}

int FreeMemory(char** result) {
  FakeDevice& fake = State();
  fake.calls.push_back("ZV_FreeMemory");
  if (result == nullptr || *result == nullptr) return 0;
  // Only a pointer handed out by QueryInvo and not yet released is freed and counted. A foreign
  // pointer is left allocated, so `freed` and `held` show whether the product returned what it was
  // given.
  if (fake.held.erase(*result) == 1) {
    std::free(*result);
    ++fake.freed;
  }
  *result = nullptr;
  return 0;
}

int GetLastErr(char* out) {
  FakeDevice& fake = State();
  fake.calls.push_back("ZV_GetLastErr");
  std::strcpy(out, fake.lastError.c_str());
  return 0;
}

// The lambdas capture nothing and reach the test's settings through State(), so one table serves
// every later change of them. Functions registered with WithArgument can be set per first
// argument; those with Simple answer by name alone.
DeviceApi Table() {
  DeviceApi api;
  api.OpenApp = [](unsigned char app, char* out) { return WithArgument("ZV_OpenApp", app, out); };
  api.CloseApp = []() { return Simple("ZV_CloseApp", nullptr); };
  api.CheckPIN = [](char* pin) { Input(pin); return Simple("ZV_CheckPIN", nullptr); };
  api.ModifyPIN = [](char* a, char* b) { Input(a); Input(b); return Simple("ZV_ModifyPIN", nullptr); };
  api.GetClock = [](char* out) { return Simple("ZV_GetClock", out); };
  api.SetClock = [](unsigned char, char* data) { Input(data); return Simple("ZV_SetClock", nullptr); };
  api.ReadManageData = [](unsigned char item, char* out) {
    return WithArgument("ZV_ReadManageData", item, out);
  };
  api.WriteManageData = [](unsigned char item, char* data) {
    Input(data);
    return WithArgument("ZV_WriteManageData", item, nullptr);
  };
  api.SendManageData = [](unsigned char, char* data, char*) {
    Input(data);
    return Simple("ZV_SendManageData", nullptr);
  };
  api.QueryInvoType = [](char* out) { return Simple("ZV_QueryInvoType", out); };
  api.SelectInvoType = [](unsigned char type, char* out) {
    return WithArgument("ZV_SelectInvoType", type, out);
  };
  api.QueryInvoSection = [](unsigned char mode, char* out) {
    return WithArgument("ZV_QueryInvoSection", mode, out);
  };
  api.WriteInvoSection = [](unsigned char, unsigned char, char* data) {
    Input(data);
    return Simple("ZV_WriteInvoSection", nullptr);
  };
  api.MakeoutInvo = [](unsigned char kind, char* record, char* out) {
    Input(record);
    return WithArgument("ZV_MakeoutInvo", kind, out);
  };
  api.BlankoutInvo = [](char* data) { Input(data); return Simple("ZV_BlankoutInvo", nullptr); };
  api.SignInvo = [](unsigned char mode, char* data) {
    Input(data);
    return WithArgument("ZV_SignInvo", mode, nullptr);
  };
  api.QuerySummary = [](char* out) { return Simple("ZV_QuerySummary", out); };
  api.QueryInvo = QueryInvo;
  api.FreeMemory = FreeMemory;
  api.ReadLastDeclareDate = [](unsigned char item, char* out) {
    return WithArgument("ZV_ReadLastDeclareDate", item, out);
  };
  api.UpdateUploadInfo = [](unsigned char, char* data) {
    Input(data);
    return Simple("ZV_UpdateUploadInfo", nullptr);
  };
  api.UpdateStockInfo = [](unsigned char, char* data) {
    Input(data);
    return Simple("ZV_UpdateStockInfo", nullptr);
  };
  api.ReadCommonData = [](char* command, char* out) {
    Input(command);
    return Simple("ZV_ReadCommonData", out);
  };
  api.WriteCommonData = [](char* data) { Input(data); return Simple("ZV_WriteCommonData", nullptr); };
  api.GetRand = [](unsigned char length, char* out) { return WithArgument("ZV_GetRand", length, out); };
  api.ClientGenerateInsideAuth = [](char* rand, char* out) {
    Input(rand);
    return Simple("ZV_ClientGenerateInsideAuth", out);
  };
  api.ClientExeSafeCmd = [](char* data) { Input(data); return Simple("ZV_ClientExeSafeCmd", nullptr); };
  api.ClientUpdateKey = [](char* data) { Input(data); return Simple("ZV_ClientUpdateKey", nullptr); };
  api.DataEnDecrypt = [](unsigned char, unsigned char*, unsigned long, unsigned char*,
                         unsigned long& length) {
    // Reports no output, whatever result is set, and leaves the caller's output buffer untouched.
    length = 0;
    return Simple("ZV_DataEnDecrypt", nullptr);
  };
  api.GetLastErr = GetLastErr;
  return api;
}

}  // namespace

FakeDevice& Fake() { return State(); }

FakeDevice& InstallFakeDevice() {
  FakeDevice& fake = State();
  // Must come before the assignment below, which empties `held` and would lose the last pointers
  // to these copies.
  for (char* text : fake.held) std::free(text);
  // Assigned in place, so references obtained earlier from Fake() stay valid and see the cleared
  // state.
  fake = FakeDevice();
  UseDeviceApiForTest(Table());
  return fake;
}

}  // namespace zv::test
