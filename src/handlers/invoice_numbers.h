// The invoice code and number that the invoice handlers pass to the device, in records and in
// query texts: the device takes them as fixed-width digit fields of the selected type, so any
// other text would shift every field after it.
#pragma once
#include <cstdint>
#include <string>

namespace zv {

// 0 when fpdm has exactly codeDigits digits and fphm exactly numberDigits digits; else the
// request-validation code of the first that does not (0x1000015 code, 0x1000016 number).
int64_t CheckInvoiceNumber(const std::string& fpdm, const std::string& fphm, int codeDigits,
                           int numberDigits);

}  // namespace zv
