// FPKJ: issues one invoice. The codec of the invoice type reads the invoice from the request and
// builds the device record; the device issues it and answers the tax control code; the invoice's
// sign text is then signed with the certificate and the signature stored on the device.
#pragma once
#include <memory>
#include <string>

#include "codecs/mx_function.h"
#include "framework/zv_function.h"

namespace zv {

class ZV_Fpkj : public ZV_Function {
 public:
  ZV_Fpkj();
  ~ZV_Fpkj() override;
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string sksbkl;
  std::string xhdwsbh;  // the seller's tax number as the codec read it from the invoice
  std::string sksbbh, fplxdm, certpwd, qmfs;
  int QmfsValue = 0;  // 1: the invoice is issued unsigned
  std::string jym;
  std::unique_ptr<ZV_MxFunction> Codec;  // created in ParseInput, lives as long as the handler

 private:
  int64_t CopyCodecError();
  int64_t PrepareInvoice();
  int64_t CheckInvoiceNumbers();
  int64_t IssueOnDevice();
  int64_t TakeTaxControlCode(const std::string& answer);
  int64_t SignIssued();
};

}  // namespace zv
