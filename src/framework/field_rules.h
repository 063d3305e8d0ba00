// The field rules every handler shares, and the reading of request fields in order.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

namespace zv {

class XmlDocument;

// Each gives 0 or the request-validation code of the rule.
int64_t CheckNsrsbh(const std::string& nsrsbh);  // 15-20 ASCII letters and digits
int64_t CheckSksbbh(const std::string& sksbbh);  // 12 digits
int64_t CheckSksbkl(const std::string& sksbkl);  // 1-8 bytes
int64_t CheckFplxdm(const std::string& fplxdm);  // optional '-', then 3 digits

// 0 when fpdm has exactly codeDigits digits and fphm exactly numberDigits digits; else the code of
// the first that does not (0x1000015 code, 0x1000016 number). Invoice codes and numbers are
// fixed-width digit fields of device records and query texts: any other text would shift every
// field after it.
int64_t CheckInvoiceNumber(const std::string& fpdm, const std::string& fphm, int codeDigits,
                           int numberDigits);

struct InputField {
  const char* name;
  std::string* value;
};

// Enters business/body/input and reads each field in turn: every search starts after the field
// found last, so a field given before one read earlier is not seen. A field not found stays
// empty and leaves the position where it was.
void ReadInputFields(XmlDocument& doc, std::initializer_list<InputField> fields);

}  // namespace zv
