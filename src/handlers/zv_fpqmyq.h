// FPQMYQ: signs an invoice already issued on the device (czlx 0) or verifies the signature
// stored with it (any other czlx). The invoice's record is read back from the device and its
// codec rebuilds the text that was, or is to be, signed.
#pragma once
#include <string>

#include "framework/zv_function.h"

namespace zv {

class ZV_MxFunction;

class ZV_Fpqmyq : public ZV_Function {
 public:
  ZV_Fpqmyq();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl, certpwd, fplxdm;
  std::string fpdm;  // in its 12-digit form
  std::string fphm, czlx;
  int CzlxValue = 0;
  std::string qmz;  // the new signature, or the one stored with the invoice

 private:
  int64_t ReadInvoiceRecord(std::string* record);
  int64_t SignOrVerify(ZV_MxFunction& codec);
  int64_t CopyCodecError(const ZV_MxFunction& codec);
};

}  // namespace zv
