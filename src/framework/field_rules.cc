#include "framework/field_rules.h"

#include <cstring>

#include "framework/param_messages.h"
#include "util/xml/xml_document.h"

namespace zv {

namespace {
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(unsigned char c) { return IsAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// True for an empty text, so callers must test the length themselves.
template <class Pred>
bool All(const char* text, size_t length, Pred pred) {
  for (size_t i = 0; i < length; ++i)
    if (!pred(static_cast<unsigned char>(text[i]))) return false;
  return true;
}
}  // namespace

int64_t CheckNsrsbh(const std::string& nsrsbh) {
  const size_t n = std::strlen(nsrsbh.c_str());
  if (n >= 15 && n <= 20 && All(nsrsbh.c_str(), n, IsAsciiAlnum)) return 0;
  return kParamTaxNumber;
}

int64_t CheckSksbbh(const std::string& sksbbh) {
  const size_t n = std::strlen(sksbbh.c_str());
  if (n == 12 && All(sksbbh.c_str(), n, IsAsciiDigit)) return 0;
  return kParamDeviceNumber;
}

int64_t CheckSksbkl(const std::string& sksbkl) {
  if (!sksbkl.empty() && sksbkl.size() <= 8) return 0;
  return kParamPinLength;
}

int64_t CheckFplxdm(const std::string& fplxdm) {
  const char* digits = fplxdm.c_str();
  if (*digits == '-') ++digits;
  const size_t n = std::strlen(digits);
  if (n == 3 && All(digits, n, IsAsciiDigit)) return 0;
  return kParamInvoiceType;
}

int64_t CheckInvoiceNumber(const std::string& fpdm, const std::string& fphm, int codeDigits,
                           int numberDigits) {
  auto isDigitField = [](const std::string& text, int width) {
    return width >= 0 && text.size() == static_cast<size_t>(width) && All(text.c_str(), text.size(), IsAsciiDigit);
  };
  if (!isDigitField(fpdm, codeDigits)) return kParamInvoiceCode;
  if (!isDigitField(fphm, numberDigits)) return kParamInvoiceNumber;
  return 0;
}

void ReadInputFields(XmlDocument& doc, std::initializer_list<InputField> fields) {
  // Without `body` the search for `input` runs among the children of `business`.
  doc.EnterElement();
  doc.FindNextElement("body");
  doc.EnterElement();
  doc.FindNextElement("input");
  doc.EnterElement();
  // A field that is not found leaves its value untouched, so callers should set defaults
  // beforehand.
  for (const InputField& field : fields)
    if (doc.FindNextElement(field.name)) *field.value = doc.GetElementText();
}

}  // namespace zv
