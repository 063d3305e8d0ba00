// The VAT invoice codecs: special ("004"), ordinary ("007") and electronic ordinary ("026")
// invoices share one request reading, one device record, one signed text and one query group;
// the concrete classes differ only in their type code and two flags.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/mx_function.h"

namespace zv {

class ZV_MxZzs : public ZV_MxFunction {
 public:
  ~ZV_MxZzs() override;

  int64_t ParseInputXml(XmlDocument& doc) override;
  int64_t ParseInvoiceXml(XmlDocument& doc) override;
  int64_t ParseDeviceInvoice(const char* record) override;
  int64_t CountTaxRates(const char* record) override;
  int64_t BuildSignData(std::string& out) override;
  int64_t BuildDeviceInvoice(std::string& out) override;
  int64_t BuildGroupXml(std::string& out) override;
  int64_t CheckInvoice() override;
  void ResetRecord() override;
  int GetBufferSize() override;

  // Line limits of the pre-issue checks; a request's count above them is refused at once.
  static constexpr int kMaxFyxm = 8;
  static constexpr int kMaxFyxmElectronic = 2000;  // "026"
  static constexpr int kMaxQdxm = 2000;
  static constexpr int kMaxQtxm = 255;

  uint8_t IsSpecialInvoice = 0;  // "004": the signed text carries tzdbh
  uint8_t HasCheckCode = 0;      // "007", "026": jym derived from skm, signed and shown
  int FyxmCount = 0;
  int QdxmCount = 0;
  int QtxmCount = 0;
  std::vector<InvoiceItem> Fyxm;
  std::vector<InvoiceItem> Qdxm;
  std::vector<OtherItem> Qtxm;

 protected:
  ZV_MxZzs() = default;

 private:
  int FyxmLimit() const;
  int64_t ReadItemList(XmlDocument& doc, const char* name, int limit, int64_t tooMany,
                       int64_t badIndex, int& count, std::vector<InvoiceItem>& lines,
                       bool refinedOil);

  // The record from its start through skm (no end check); 0 or a reader code.
  // Without texts, the record's texts and item lines are stepped over, not read.
  int64_t ReadRecordBody(RecordReader& reader, bool texts = true);
  // The record from position 14 through the last item table; 0 or a writer code.
  int64_t WriteRecord(std::string& out);
  RecordBodyForm BodyForm();
};

class ZV_MxZyfp final : public ZV_MxZzs {
 public:
  ZV_MxZyfp();
  std::string GetFplxdm() override { return "004"; }
  int64_t ReservedOperation() override { return 0; }
  bool RenewForRecord() override { return RenewFromFresh(*this); }
};

class ZV_MxPtfp final : public ZV_MxZzs {
 public:
  ZV_MxPtfp();
  std::string GetFplxdm() override { return "007"; }
  int64_t ReservedOperation() override { return 0; }
  bool RenewForRecord() override { return RenewFromFresh(*this); }
};

class ZV_MxDzfp final : public ZV_MxZzs {
 public:
  ZV_MxDzfp();
  std::string GetFplxdm() override { return "026"; }
  int64_t ReservedOperation() override { return 0; }
  bool RenewForRecord() override { return RenewFromFresh(*this); }
};

}  // namespace zv
