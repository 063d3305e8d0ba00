#include "handlers/zv_sltjxx.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "codecs/mx_registry.h"
#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/convert.h"
#include "util/text/crt.h"

namespace zv {

namespace {
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Six digits, a month 01-12: anything else has no date range.
bool IsMonthText(const std::string& month) {
  // The minus sign is refused separately, so a six-character text such as "-20241" fails whatever
  // IsDigits makes of a sign.
  if (month.size() != 6 || !IsDigits(month.c_str(), 6) || month[0] == '-') return false;
  const int value = CrtAtoi(month.c_str() + 4);
  return value >= 1 && value <= 12;
}

// printf "%.2f" in the "C" locale: the calling program may have set a locale with a decimal
// comma before it loaded the library, and callers compare these texts byte for byte.
std::string Money(double value) {
  char text[400];  // the widest double in fixed notation with two decimals fits
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}
}  // namespace

// Joins the first and last day of the month: "202402" gives "2024020120240229", as 2024 is a leap
// year, and "202302" ends in "20230228".
std::string MonthDateRange(const std::string& month) {
  static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = CrtAtoi(month.substr(0, 4).c_str());
  // A text shorter than four characters is read from its terminator, never past it. That gives
  // month 0, whose table entry is 0 days.
  const int number = CrtAtoi(month.c_str() + (month.size() < 4 ? month.size() : 4));
  int days = (number >= 0 && number <= 12) ? kDays[number] : 0;
  if (number == 2 && IsLeapYear(year)) days = 29;
  char last[8];
  std::snprintf(last, sizeof last, "%02d", days);
  return month + "01" + month + last;
}

ZV_Sltjxx::ZV_Sltjxx() { SetSuccess(); }

int64_t ZV_Sltjxx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}, {"tjyf", &tjyf}});
  return 0;
}

int64_t ZV_Sltjxx::Validate() {
  if (ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm) != 0) return ErrorCode;
  if (!IsMonthText(tjyf)) return SetParamError(kParamQueryCondition);
  return 0;
}

// One codec adds up every record; each next record starts where it stopped reading.
int64_t ZV_Sltjxx::TotalRecords(const std::string& text) {
  std::unique_ptr<ZV_MxFunction> codec(CreateMxFunction(fplxdm.c_str()));
  if (!codec) return SetParamError(kParamUnknownInvoiceType);
  for (size_t at = 0; at < text.size();) {
    codec->CodeDigits = Device.CodeDigits;
    codec->NumberDigits = Device.NumberDigits;
    if (codec->CountTaxRates(text.c_str() + at) != 0) return CopyCodecError(*codec);
    const int consumed = codec->RecordLength;
    codec->ResetRecord();
    if (consumed <= 0) break;
    at += static_cast<size_t>(consumed);
  }
  TaxRateTotals.swap(codec->TaxRateTotals);
  return 0;
}

int64_t ZV_Sltjxx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  int length = 0;
  if (!Device.QueryInvoText(1, MonthDateRange(tjyf), &length)) return CopyDeviceError();
  std::string text;
  Device.FetchQueryResult(&text);
  if (TotalRecords(text) != 0) return ErrorCode;
  Device.CloseApp();
  return 0;
}

void ZV_Sltjxx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) {
    out.Add("fplxdm", fplxdm);
    out.Add("tjyf", tjyf);
    XmlDocument& doc = out.Document();
    doc.AddElement("tjxx");
    doc.SetAttributeAt(doc.CurrentElement(), "count", std::to_string(TaxRateTotals.size()).c_str());
    doc.EnterElement();
    int xh = 0;
    for (const TaxRateTotal& total : TaxRateTotals) {
      doc.AddElement("group");
      doc.SetAttributeAt(doc.CurrentElement(), "xh", std::to_string(++xh).c_str());
      doc.EnterElement();
      doc.AddElement("sl", total.RateText.c_str());
      const double values[] = {total.PositiveAmount,       total.PositiveTax,       total.VoidedPositiveAmount,
                               total.VoidedPositiveTax,    total.NegativeAmount,    total.NegativeTax,
                               total.VoidedNegativeAmount, total.VoidedNegativeTax};
      const char* names[] = {"zsfpljje", "zsfpljse", "zffpljje", "zffpljse",
                             "fsfpljje", "fsfpljse", "fffpljje", "fffpljse"};
      for (int i = 0; i < 8; ++i) doc.AddElement(names[i], Money(values[i]).c_str());
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
}

}  // namespace zv
