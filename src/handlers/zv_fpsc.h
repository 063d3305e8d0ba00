// FPSC: the invoices awaiting upload as the device's raw text, or only their count.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Fpsc : public ZV_Function {
 public:
  ZV_Fpsc();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
  std::string fpzs;  // the number of invoices to read
  std::string czlx;
  int CzlxValue = 0;
  std::string CountAnswer;  // answered as fpzs for czlx 1 and 2
  std::string fpmx;
  std::string wsclsh;

 private:
  int64_t ReadAnswer(std::string* answer);
};

}  // namespace zv
