// Requests of the invoice handlers (issuing, signing and verification) for end-to-end tests, and
// the device's own view of an issued invoice as an independent check of their answers.
#pragma once
#include <string>
#include <vector>

namespace zvtest {

struct InvoiceLine {
  std::string spmc, ggxh, dw, spsl, dj, je, sl, se, spbm;
};

// One VAT invoice of the emulated device's taxpayer, as the issuing request carries it.
struct TestInvoice {
  std::string fpdm, fphm;
  std::string kplx = "0";
  std::string tspz, hsslbs = "0";
  std::string xhdwsbh = "91110108MA01ZV0X9K";
  std::string xhdwmc = "北京仿真测试科技有限公司";
  std::string ghdwsbh = "91310000MA1K000002";
  std::string ghdwmc = "上海购方贸易有限公司";
  std::vector<InvoiceLine> lines;
  std::string zhsl = "0.13", hjje, hjse, jshj, qdbz = "0";
  std::string tzdbh, yfpdm, yfphm;
};

// A blue invoice of one line: 100.00 at 13%, tax 13.00.
TestInvoice BlueInvoice(const std::string& fpdm, const std::string& fphm);
// The red invoice that reverses the whole of `blue` under the number `fphm`.
TestInvoice RedInvoice(const TestInvoice& blue, const std::string& fphm);

// The invoice's fields in the order the VAT codecs read them (they follow fplxdm).
std::string InvoiceFields(const TestInvoice& invoice);

// "FPKJ": device fields, then the invoice. Empty texts give empty elements.
struct FpkjFields {
  std::string sksbbh = "661234567890", sksbkl = "88888888", certpwd = "12345678", qmfs = "0";
  std::string fplxdm = "004";
};
std::string FpkjRequest(const FpkjFields& fields, const TestInvoice& invoice);

// "FPQMYQ" for one invoice; czlx "0" signs, any other verifies.
struct FpqmyqFields {
  std::string nsrsbh = "91110108MA01ZV0X9K", sksbbh = "661234567890", sksbkl = "88888888";
  std::string certpwd = "12345678", fplxdm = "004", fpdm, fphm, czlx = "0";
};
std::string FpqmyqRequest(const FpqmyqFields& fields);

// The whole response of a handler: the output lines between `<output>` and `</output>`.
std::string HandlerResponse(const std::string& code, const std::string& comment,
                            const std::string& output);
std::string SuccessTail();
std::string FailureTail(const std::string& returncode, const std::string& returnmsg);

// The issued invoice as the device stores it, read through the product's device access with a
// session of its own (opened and closed here); empty when the device has no such invoice.
std::string StoredInvoiceRecord(const std::string& fplxdm, const std::string& fpdm12,
                                const std::string& fphm);
// The tax control code and the signature at the end of a stored VAT record. An unsigned record
// ends with its skm, though it announces the width reserved for a signature.
struct StoredTrailer {
  std::string skm, qmz;
};
StoredTrailer ReadTrailer(const std::string& record, bool isSigned);

}  // namespace zvtest
