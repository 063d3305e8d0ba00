// Device invoice records through every registered codec's readers (and what they feed:
// the signed text and the query group), and decimal texts through CBigDecimal.
// Input: one byte choosing the code and number widths, then the record text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "codecs/big_decimal.h"
#include "codecs/mx_function.h"
#include "codecs/mx_registry.h"

namespace {

void WalkRecords(zv::ZV_MxFunction& codec, const std::string& text, bool count) {
  size_t offset = 0;
  while (offset < text.size()) {
    const char* record = text.c_str() + offset;
    int64_t code = count ? codec.CountTaxRates(record) : codec.ParseDeviceInvoice(record);
    if (code != 0 || codec.RecordLength <= 0) return;
    if (!count) {
      std::string out;
      codec.Xh = 1;
      codec.BuildGroupXml(out);
      codec.BuildSignData(out);
    }
    offset += static_cast<size_t>(codec.RecordLength);
    codec.ResetRecord();
  }
}

void Decimals(const std::string& text) {
  size_t split = text.find('|');
  zv::CBigDecimal a, b, out;
  if (!a.Parse(text.substr(0, split))) return;
  if (split != std::string::npos && b.Parse(text.substr(split + 1))) {
    std::string printed;
    if (a.Add(out, b)) out.ToString(printed);
    if (a.Multiply(out, b)) out.ToString(printed);
    zv::CBigDecimal::Compare(a, b);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int kWidths[][2] = {{12, 8}, {10, 8}, {20, 8}, {12, 10}};
  const int* widths = kWidths[data[0] % 4];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.c_str();  // records are zero-terminated texts
  for (size_t type = 0; type < zv::kMxFunctionCount; ++type) {
    for (bool count : {false, true}) {
      std::unique_ptr<zv::ZV_MxFunction> codec(zv::CreateMxFunction(zv::kMxFunctions[type].code));
      if (!codec) continue;
      codec->CodeDigits = widths[0];
      codec->NumberDigits = widths[1];
      WalkRecords(*codec, text, count);
    }
  }
  Decimals(text);
  return 0;
}
