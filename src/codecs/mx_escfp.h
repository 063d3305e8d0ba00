// The used-car invoice codec ("006"): one flat set of texts (parties, vehicle, dealer or
// auction firm, used-car market, and texts carried unchanged) between the issuing request, the
// device record, the signed text and the query group. No item tables, no refined oil and no
// tax rates: its per-rate count reads nothing.
//
// What the record cannot hold is refused before anything reaches the device: a kind other than
// 0 or 1, a length-prefixed text over 255 bytes, an amount wider than its 12 hex digits, a code,
// number, date, time or device number of another width than the layout's. The text signed at
// issuing is the one the stored record yields again, so verification rebuilds it exactly.
#pragma once
#include <cstdint>
#include <string>

#include "codecs/mx_function.h"

namespace zv {

class ZV_MxEscfp final : public ZV_MxFunction {
 public:
  ZV_MxEscfp();
  ~ZV_MxEscfp() override;

  int64_t ParseInputXml(XmlDocument& doc) override;
  int64_t ParseInvoiceXml(XmlDocument& doc) override;
  int64_t ParseDeviceInvoice(const char* record) override;
  int64_t CountTaxRates(const char* record) override;
  int64_t BuildSignData(std::string& out) override;
  int64_t BuildDeviceInvoice(std::string& out) override;
  int64_t BuildGroupXml(std::string& out) override;
  int64_t CheckInvoice() override { return SetResult(0); }
  void ResetRecord() override;
  std::string GetFplxdm() override { return "006"; }
  int GetBufferSize() override { return 8192; }
  int64_t ReservedOperation() override { return 0; }
  bool RenewForRecord() override { return RenewFromFresh(*this); }

  std::string gfmc, gfdm, gfdz, gfdh;
  std::string kpflx;  // 1 or 2: the issuer is the dealer or auction firm; 3: the market
  std::string xfmc, xfdm, xfdz, xfdh;
  std::string cpzh, djzh;
  std::string cllx, clsbh, cpxh;
  std::string zrdclglsmc;
  std::string jypmdwmc, jypmdwdz, jypmdwsbh, jypmdwyhzh, jypmdwdh;
  std::string escscmc, escscsbh, escscdz, escscyhzh, escscdh;
  std::string cgswspzhm, kpbs, zzsbz;
  std::string ykfpdm, ykfphm, ykpxse, ykpsl, ykpse, kjwspzbs, zzswspzhm, wspzxse, wspzsl, wspzse;
  std::string spbm, zxbm, yhzcbs, slbs, zzstsgl;

 private:
  // The record from its start through skm (no end check); 0 or a reader code.
  int64_t ReadRecordBody(RecordReader& reader);
  // The record from position 14 through the last empty text; 0 or a writer code.
  int64_t WriteRecord(std::string& out);
  RecordBodyForm BodyForm();
};

}  // namespace zv
