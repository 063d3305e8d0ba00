/*
 * Checks an invoice code and number as digit texts of exact width, the code first, so two bad
 * fields report the code's error.
 */
#include "handlers/invoice_numbers.h"

#include "framework/param_messages.h"

namespace zv {

namespace {
constexpr int64_t kBadInvoiceCode = kParamBase + 0x15;
constexpr int64_t kBadInvoiceNumber = kParamBase + 0x16;

bool IsDigitField(const std::string& text, int width) {
  // A negative width is refused before the cast, which would turn it into a huge size. Width 0
  // accepts only an empty text.
  if (width < 0 || text.size() != static_cast<size_t>(width)) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

int64_t CheckInvoiceNumber(const std::string& fpdm, const std::string& fphm, int codeDigits,
                           int numberDigits) {
  if (!IsDigitField(fpdm, codeDigits)) return kBadInvoiceCode;
  if (!IsDigitField(fphm, numberDigits)) return kBadInvoiceNumber;
  return 0;
}

}  // namespace zv
