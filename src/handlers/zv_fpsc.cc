#include "handlers/zv_fpsc.h"

#include <cstdio>
#include <utility>

#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/convert.h"
#include "util/text/crt.h"

namespace zv {

ZV_Fpsc::ZV_Fpsc() { SetSuccess(); }

int64_t ZV_Fpsc::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}, {"fpzs", &fpzs}, {"czlx", &czlx}});
  CzlxValue = CrtAtoi(czlx.c_str());
  return 0;
}

int64_t ZV_Fpsc::Validate() {
  if (ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm) != 0) return ErrorCode;
  if (CzlxValue < 0 || CzlxValue > 2) return SetParamError(kParamOperationType);
  return 0;
}

// The query of the operation type: its answer copied out once and the device's copy released.
int64_t ZV_Fpsc::ReadAnswer(std::string* answer) {
  static constexpr int kModes[] = {0x21, 51, 52};
  char condition[16] = "";
  if (CzlxValue == 0) std::snprintf(condition, sizeof condition, "%08x", static_cast<unsigned>(CrtAtoi(fpzs.c_str())));
  int length = 0;
  if (!Device.QueryInvoText(kModes[CzlxValue], condition, &length)) return CopyDeviceError();
  Device.FetchQueryResult(answer);
  return 0;
}

int64_t ZV_Fpsc::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  std::string answer;
  if (ReadAnswer(&answer) != 0) return ErrorCode;
  if (CzlxValue == 0) {
    // The answer ends in the batch trailer, which is answered apart as wsclsh.
    const size_t trailer = BatchTrailerWidth();
    if (answer.size() < trailer) {
      Device.SetOperationError(kOpQueryText);
      return CopyDeviceError();
    }
    wsclsh = answer.substr(answer.size() - trailer);
    answer.resize(answer.size() - trailer);
    fpmx = std::move(answer);
  } else {
    CountAnswer = HexToDecText(answer.c_str(), 8);
  }
  Device.CloseApp();
  return 0;
}

void ZV_Fpsc::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0 && CzlxValue == 0) {
    out.Add("fpmx", fpmx);
    out.Add("wsclsh", wsclsh);
  } else if (ErrorCode == 0) {
    out.Add("fpzs", CountAnswer);
  }
}

}  // namespace zv
