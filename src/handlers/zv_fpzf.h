// FPZF: voids a blank invoice paper or an invoice issued on the device, within the device's
// invoicing period and after the codec's void checks.
#pragma once
#include <memory>

#include "codecs/mx_function.h"
#include "framework/zv_function.h"

namespace zv {

class ZV_Fpzf : public ZV_Function {
 public:
  ZV_Fpzf();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override { return 0; }
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
  std::string zflx;  // 0 blank paper, anything else an issued invoice
  int ZflxValue = 0;
  std::string fpdm;  // kept in its 12-digit form
  std::string fphm;
  std::string hjje;  // must equal the issued invoice's amount
  std::string zfr;
  std::string zfrq;  // the device's date
  std::unique_ptr<ZV_MxFunction> Codec;

 private:
  int64_t CheckPeriod();
  int64_t CheckOriginalInvoice();
  int64_t PrepareIssuedInvoice();
  int64_t Blankout();
};

}  // namespace zv
