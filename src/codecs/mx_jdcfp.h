// The motor-vehicle invoice codec ("005"). The invoice has no item tables and one tax rate:
// one flat set of buyer, seller, vehicle and document texts and four amounts. Several shared
// fields carry this type's own request names: ghfmc is ghdwmc, ghfsbh is ghdwsbh, nsrsbh is
// xhdwsbh and bhsj (the price without tax) is hjje.
#pragma once
#include <cstdint>
#include <string>

#include "codecs/mx_function.h"

namespace zv {

class ZV_MxJdcfp final : public ZV_MxFunction {
 public:
  ZV_MxJdcfp();
  ~ZV_MxJdcfp() override;

  int64_t ParseInputXml(XmlDocument& doc) override;
  int64_t ParseInvoiceXml(XmlDocument& doc) override;
  int64_t ParseDeviceInvoice(const char* record) override;
  int64_t CountTaxRates(const char* record) override;
  int64_t BuildSignData(std::string& out) override;
  int64_t BuildDeviceInvoice(std::string& out) override;
  int64_t BuildGroupXml(std::string& out) override;
  int64_t CheckInvoice() override;
  void ResetRecord() override;
  std::string GetFplxdm() override { return "005"; }
  int GetBufferSize() override { return 8192; }
  int64_t ReservedOperation() override { return 0; }
  bool RenewForRecord() override { return RenewFromFresh(*this); }

  std::string sfzhm;  // buyer's identity or organisation number
  std::string scqymc, cllx, cpxh, cd, hgzh, jkzmsh, sjdh, fdjhm;
  std::string cjhm;  // a 23-byte fixed field of the record
  std::string dh, zh, dz, khyh;  // seller's telephone, account, address, bank
  std::string zzssl;             // VAT rate as a fraction; the record holds hundredths in one byte
  std::string zzsse;
  std::string wspzhm, dw, xcrs;
  std::string spbm, zxbm, yhzcbs, slbs, zzstsgl;

 private:
  // The record from its start through skm (no end check); 0 or kMxRecordLength.
  int64_t ReadRecordBody(RecordReader& reader);
  // What CountTaxRates needs of the body: zzsse and zzssl, then a walk to the end of skm.
  void ReadRateAndSkipBody(RecordReader& reader);
  // The record from position 14 through the eight closing texts; 0 or a writer code.
  int64_t WriteRecord(std::string& out);
  RecordBodyForm BodyForm();
};

}  // namespace zv
