// One invoice of each codec, as its issuing request carries it, for the end-to-end tests that
// compare what the product makes of it with bytes written out by hand. Each is the first number of
// its type's stock on the emulated device's default profile.
#pragma once
#include <string>

namespace zvtest {

struct CodecInvoice {
  const char* fplxdm;
  const char* fpdm;
  const char* fphm;
  const char* fields;  // the invoice's fields after fpdm and fphm, as the request writes them
};

// 004 and 007 (the same VAT invoice), 025, 005 and 006, in that order.
extern const CodecInvoice kCodecInvoices[5];

// The FPKJ request of the invoice; qmfs "1" issues it unsigned, "0" signs it.
std::string IssuingRequest(const CodecInvoice& invoice, const std::string& qmfs);

}  // namespace zvtest
