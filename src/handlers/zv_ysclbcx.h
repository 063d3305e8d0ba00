// YSCLBCX: the invoices of one type (code, number, issue date) in one of the device's three
// upload lists.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Ysclbcx : public ZV_Function {
 public:
  ZV_Ysclbcx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
  std::string czlx;  // 0, 1 or 2: the list mode
  int CzlxValue = 0;
  UploadedInvoList UploadedList;
};

}  // namespace zv
