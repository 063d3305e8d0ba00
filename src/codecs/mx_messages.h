// Result codes and texts of the invoice-detail codecs: code 0x2000000 + i carries text i.
// Handlers copy a codec's code and text into their response, where callers compare the text
// byte for byte, so the texts must never change.
#pragma once
#include <cstdint>

namespace zv {

constexpr int64_t kMxBase = 0x2000000;
constexpr int kMxMessageCount = 27;

// Named codes; the comment gives the condition each one reports.
enum : int64_t {
  kMxSuccess = kMxBase + 0,
  kMxFyxmIndex = kMxBase + 1,       // a goods line number outside 1..count
  kMxQdxmIndex = kMxBase + 2,       // a detail-list line number outside 1..count
  kMxQtxmIndex = kMxBase + 3,       // an other line number outside 1..count
  kMxNoCodeDigits = kMxBase + 4,    // record read before the invoice-code width was set
  kMxNoNumberDigits = kMxBase + 5,  // record read before the invoice-number width was set
  kMxRecordLength = kMxBase + 6,    // record shorter or longer than its own lengths say
  kMxFyxmTooMany = kMxBase + 7,
  kMxQdxmTooMany = kMxBase + 8,
  kMxQtxmTooMany = kMxBase + 9,
  kMxSignParamLength = kMxBase + 0xa,
  kMxNoSequence = kMxBase + 0xb,    // query group built before Xh was set
  kMxRedAmountLimit = kMxBase + 0xc,
  kMxRedDaysLimit = kMxBase + 0xd,
  kMxVoidAmount = kMxBase + 0xe,
  kMxVoidDate = kMxBase + 0xf,
  kMxIssueDate = kMxBase + 0x10,
  kMxVoidCrossMonth = kMxBase + 0x11,
  kMxVoidRedIssued = kMxBase + 0x12,
  kMxVoidDeclared = kMxBase + 0x13,
  kMxQdbzFormat = kMxBase + 0x14,
  kMxOilWithList = kMxBase + 0x15,
  kMxOilSpecialMode = kMxBase + 0x16,
  kMxOilCodeNotOil = kMxBase + 0x17,
  kMxNotOilCodeOil = kMxBase + 0x18,
  kMxOilQuantity = kMxBase + 0x19,  // refined-oil quantity negative, empty or not representable
  kMxOilUnit = kMxBase + 0x1a,
};

// A record field that the request cannot fill (a kind other than 0 or 1, a length-prefixed
// text over 255 bytes, an amount wider than its field) would shift or overflow every later
// position of the device record; it is refused with the record-layout code.
constexpr int64_t kMxRecordFieldRefused = kMxRecordLength;

// The text of a codec code; null outside 0x2000000..0x200001a.
const char* MxMessageText(int64_t code);

}  // namespace zv
