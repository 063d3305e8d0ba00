// A device library the test fills itself: each function answers the result and the text set for
// it (by function name, or name and its first argument, e.g. "ZV_ReadManageData:17"), records its
// call, and hands out query results that only its own FreeMemory takes back.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "device/device_api.h"

namespace zv::test {

struct FakeDevice {
  std::map<std::string, int> results;        // absent: 0
  std::map<std::string, std::string> texts;  // written into the caller's buffer on success
  std::string lastError;                     // what GetLastErr writes
  std::vector<std::string> calls;            // keys in call order
  std::vector<std::string> inputs;           // the text arguments passed, in call order
  std::set<char*> held;                      // query results not yet freed
  int freed = 0;
  // When set, a text is written without its terminating zero over the whole 8192 bytes.
  bool unterminated = false;
};

// Resets the fake and installs it as the process's device library table.
FakeDevice& InstallFakeDevice();
FakeDevice& Fake();

}  // namespace zv::test
