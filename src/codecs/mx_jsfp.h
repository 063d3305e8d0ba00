// The roll invoice codec ("025"): goods lines with tax-inclusive unit price and amount, one line
// per tax rate, the parties and totals, the roll text fppy, and for refined oil the quantity
// totals per goods code.
//
// Mended against the plain reading of the layout, as the VAT codecs do:
// - what the record cannot hold is refused before anything reaches the device: a kind other
//   than 0 or 1, a length-prefixed text over 255 bytes, an amount wider than its field, a line
//   count that is negative or beyond its 4-character field or that its lines do not match, an
//   invoice code or number of another width than the device's;
// - a count attribute above what the record can carry is refused before any line exists, so a
//   request never sizes a table on its own say;
// - the record goes to the device in the form its reader gives back, and that form is signed,
//   so the signature made at issuing verifies against the stored invoice;
// - a refined-oil quantity below one unit (0.5) counts by its value instead of being dropped;
// - an all-zero reversed code, which the reader gives back as empty, signs as empty.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/mx_function.h"

namespace zv {

class ZV_MxJsfp final : public ZV_MxFunction {
 public:
  ZV_MxJsfp();
  ~ZV_MxJsfp() override;

  int64_t ParseInputXml(XmlDocument& doc) override;
  int64_t ParseInvoiceXml(XmlDocument& doc) override;
  int64_t ParseDeviceInvoice(const char* record) override;
  int64_t CountTaxRates(const char* record) override;
  int64_t BuildSignData(std::string& out) override;
  int64_t BuildDeviceInvoice(std::string& out) override;
  int64_t BuildGroupXml(std::string& out) override;
  int64_t CheckInvoice() override { return SetResult(0); }
  void ResetRecord() override;
  std::string GetFplxdm() override { return "025"; }
  int GetBufferSize() override { return 8192; }
  int64_t ReservedOperation() override { return 0; }
  bool RenewForRecord() override { return RenewFromFresh(*this); }

  // The record counts its lines in 4 hex characters: more lines have no layout.
  static constexpr int kMaxLines = 0xffff;

  int FyxmCount = 0;
  int QtxmCount = 0;
  std::string fppy;
  std::vector<InvoiceItem> Fyxm;
  std::vector<OtherItem> Qtxm;

 private:
  // The fyxm table of a request or an issued invoice; oil runs the refined-oil step.
  int64_t ReadGoodsList(XmlDocument& doc, bool oil);

  // The record from its start through skm (no end check); 0 or a reader code.
  // Without texts, the record's texts and goods lines are stepped over, not read.
  int64_t ReadRecordBody(RecordReader& reader, bool texts = true);
  // The record from position 14 through the tax-rate lines; 0 or a writer code.
  int64_t WriteRecord(std::string& out);
  RecordBodyForm BodyForm();
};

}  // namespace zv
