// Every reader of the device access object over one device text: the text is what every
// device function answers (into the 8192-byte buffer, or as a query result), and what the
// device reports as its status after a failure.
// Input: one byte choosing the code and number widths, then the device text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/czovoxx.h"
#include "device/device_api.h"

namespace {

// Global because the table's functions have no context argument; they read it at call time, so one
// installed table serves every input.
std::string g_text;

// Needs a buffer of kIoBufferSize bytes. Longer text is cut to leave room for the terminator: with
// 8192 bytes, a 9000-byte text gives 8191 bytes and a zero at index 8191. Zero bytes inside the
// text are copied too.
int Answer(char* out) {
  const size_t length = g_text.size() < zv::CZovoxx::kIoBufferSize
                            ? g_text.size()
                            : zv::CZovoxx::kIoBufferSize - 1;
  std::memcpy(out, g_text.data(), length);
  out[length] = '\0';
  return 0;
}

// Unlike Answer it does not cut the text: the result is a heap copy of the full length plus
// terminator, which the caller gives back through Free. Mode and condition are ignored.
int Query(int, char*, int, char** result) {
  *result = static_cast<char*>(std::malloc(g_text.size() + 1));
  std::memcpy(*result, g_text.c_str(), g_text.size() + 1);
  return 0;
}

// Pairs with the malloc in Query. Nulling the pointer makes a second call harmless, as free
// accepts null.
int Free(char** result) {
  std::free(*result);
  *result = nullptr;
  return 0;
}

// Every entry reports success, so the text alone decides how far a reader gets. Entries that only
// write or check ignore their arguments.
zv::DeviceApi AnsweringTable() {
  zv::DeviceApi api;
  api.OpenApp = [](unsigned char, char* out) { return Answer(out); };
  api.CloseApp = []() { return 0; };
  api.CheckPIN = [](char*) { return 0; };
  api.ModifyPIN = [](char*, char*) { return 0; };
  api.GetClock = [](char* out) { return Answer(out); };
  api.SetClock = [](unsigned char, char*) { return 0; };
  api.ReadManageData = [](unsigned char, char* out) { return Answer(out); };
  api.WriteManageData = [](unsigned char, char*) { return 0; };
  api.SendManageData = [](unsigned char, char*, char*) { return 0; };
  api.QueryInvoType = [](char* out) { return Answer(out); };
  api.SelectInvoType = [](unsigned char, char* out) { return Answer(out); };
  api.QueryInvoSection = [](unsigned char, char* out) { return Answer(out); };
  api.WriteInvoSection = [](unsigned char, unsigned char, char*) { return 0; };
  api.MakeoutInvo = [](unsigned char, char*, char* out) { return Answer(out); };
  api.BlankoutInvo = [](char*) { return 0; };
  api.SignInvo = [](unsigned char, char*) { return 0; };
  api.QuerySummary = [](char* out) { return Answer(out); };
  api.QueryInvo = Query;
  api.FreeMemory = Free;
  api.ReadLastDeclareDate = [](unsigned char, char* out) { return Answer(out); };
  api.UpdateUploadInfo = [](unsigned char, char*) { return 0; };
  api.UpdateStockInfo = [](unsigned char, char*) { return 0; };
  api.ReadCommonData = [](char*, char* out) { return Answer(out); };
  api.WriteCommonData = [](char*) { return 0; };
  api.GetRand = [](unsigned char, char* out) { return Answer(out); };
  api.ClientGenerateInsideAuth = [](char*, char* out) { return Answer(out); };
  api.ClientExeSafeCmd = [](char*) { return 0; };
  api.ClientUpdateKey = [](char*) { return 0; };
  api.DataEnDecrypt = [](unsigned char, unsigned char*, unsigned long, unsigned char*,
                         unsigned long& length) {
    // Reports an empty output, so the input text does not come back through this call.
    length = 0;
    return 0;
  };
  api.GetLastErr = [](char* out) { return Answer(out); };
  return api;
}

// Results are mostly ignored, since refusing a malformed text is as good an outcome as reading it;
// the calls only have to run cleanly under the fuzzer.
void ReadEverything(zv::CZovoxx& device) {
  std::string text, other;
  zv::PeriodInfo period;
  zv::MonitorInfo monitor;
  std::vector<zv::TaxRateItem> rates;
  std::vector<zv::TextPair> stock;
  zv::InvoSectionInfo sections;
  zv::UploadedInvoList uploaded;
  std::vector<zv::InvoStatistics> statistics;
  int number = 0;
  unsigned count = 0;
  device.OpenApp();
  device.ReadClock();
  device.ReadTaxpayerInfo();
  device.ReadPeriodInfo(&period);
  device.ReadMonitorInfo(&monitor);
  device.ReadTaxRates(&rates);
  device.ReadOilStock(&stock, &text);
  device.ReadApprovedCodes(&text, 1);
  device.ReadApprovedCodes(&text, 2);
  device.ReadPlatformInfo(&text, &other);
  device.QueryInvoTypes();
  device.ReadLastDeclareDates();
  device.QueryInvoSection(&sections);
  device.QueryInvoStatus("1", "2", &number);
  device.QueryUnuploadedCount(&count);
  device.QueryUploadedList(0, &uploaded);
  device.QueryInvoStatistics(&statistics, true);
  device.QuerySummary(&text);
  device.SetDeviceError(-1, 0x1005);
  // The query reports the text's length in number, and the fetch needs one byte more for the
  // terminator: length 5 takes a 6-byte buffer. Nothing is fetched when the query fails.
  if (device.QueryInvoText(1, "", &number)) {
    std::string buffer(static_cast<size_t>(number) + 1, '\0');
    device.FetchQueryResult(&buffer[0], buffer.size());
  }
  device.QueryInvoText(1, "", &number);  // left held: the destructor gives it back
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte is read below as the width selector, so an empty input has nothing to run.
  if (size == 0) return 0;
  static const bool installed = (zv::UseDeviceApiForTest(AnsweringTable()), true);
  (void)installed;
  // Pairs of code and number widths; the last two rows are extremes. The row count must match the
  // modulus below: a first byte of 7 picks row 1, widths 10 and 8.
  static const int kWidths[][2] = {{12, 8}, {10, 8}, {20, 8}, {12, 10}, {0, 0}, {510, 510}};
  const int* widths = kWidths[data[0] % 6];
  // A one-byte input leaves the text empty, and Answer then writes just the terminator.
  g_text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  // A new object for each input, so that no widths, errors or held results carry over to the next.
  zv::CZovoxx device;
  device.CodeDigits = widths[0];
  device.NumberDigits = widths[1];
  ReadEverything(device);
  // The type selection sets the widths from the text itself.
  device.SelectInvoType("004");
  // Same object as the first pass, so these readers also meet whatever state that pass and the
  // type selection left behind.
  ReadEverything(device);
  return 0;
}
