// Base of every invoice-detail codec: one invoice in its four forms (request XML, device
// record, signed text, query group). Handlers see codecs only through this class; the slot
// order of the virtual operations is the codec interface and must not change. The protected
// steps below are the parts of the four forms that every layout shares; each codec keeps only
// its own layout, field lists and type rules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "util/text/crt.h"
#include "util/text/text_pair.h"
#include "util/xml/xml_document.h"

namespace zv {

class RecordReader;
class RecordWriter;

// One invoice line; hsdj and hsje serve the roll codec only.
struct InvoiceItem {
  std::string fphxz, spmc, spsm, ggxh, dw, spsl, dj, je, sl, se, hsbz, hsdj, hsje, spbm, zxbm,
      yhzcbs, slbs, zzstsgl;
};

// One line of the qtxm table.
struct OtherItem {
  std::string sl, je, se;
};

// Totals of one tax rate by invoice kind.
struct TaxRateTotal {
  std::string RateText;  // rate x 100 as "%g" and "%": "13%", "1.5%", "0%"
  double PositiveAmount = 0, PositiveTax = 0;              // kind 0
  double VoidedPositiveAmount = 0, VoidedPositiveTax = 0;  // kind 3
  double NegativeAmount = 0, NegativeTax = 0;              // kind 1
  double VoidedNegativeAmount = 0, VoidedNegativeTax = 0;  // kind 4
};

// The header positions whose contents differ by invoice type: the amounts at 22 and 34 and
// the three 20-byte texts at 70, 110 and 150. Readers fill them, writers take them.
struct RecordHeaderSlots {
  std::string Amount22, Amount34;
  std::string Text70, Text110, Text150;
  int32_t OilMarker = 0;  // read from 286: non-zero when a refined-oil block follows
};

// A codec's own steps over its record body, for the issuing road and the reading that every
// codec shares (BuildStoredRecord, ReadWholeRecord).
struct RecordBodyForm {
  std::function<int64_t(std::string&)> Write;  // position 14 through the body; 0 or a writer code
  std::function<int64_t(RecordReader&)> Read;  // the record's start through skm, no end check
  size_t TrailerChars = 0;  // what the device keeps behind the body: a filler byte, then skm
  // A buyer without a tax number reads back empty; the device keeps receiving what was sent.
  bool KeepsBuyerTaxNumber = false;
};

class ZV_MxFunction {
 public:
  ZV_MxFunction() = default;
  virtual ~ZV_MxFunction();
  ZV_MxFunction(const ZV_MxFunction&) = delete;

  // Slots 1-12. Every int64_t result is also left in ErrorCode (with its text in ErrorMsg).
  virtual int64_t ParseInputXml(XmlDocument& doc) = 0;    // inside the request's input
  virtual int64_t ParseInvoiceXml(XmlDocument& doc) = 0;  // an issued invoice in fpsj shape
  virtual int64_t ParseDeviceInvoice(const char* record) = 0;
  virtual int64_t CountTaxRates(const char* record) = 0;
  virtual int64_t BuildSignData(std::string& out) = 0;
  virtual int64_t BuildDeviceInvoice(std::string& out) = 0;
  virtual int64_t BuildGroupXml(std::string& out) = 0;  // appends
  virtual int64_t CheckInvoice() = 0;
  virtual void ResetRecord() = 0;
  virtual std::string GetFplxdm() = 0;
  virtual int GetBufferSize() = 0;
  virtual int64_t ReservedOperation() = 0;
  // Puts every field back to what a fresh codec of this type holds, for the next record of a
  // query, while its texts and lists keep the memory they have. False when this codec cannot;
  // the caller then makes a new one.
  virtual bool RenewForRecord() { return false; }

  void SetKprqKpsj(std::string date, std::string time);
  void SetKpjh(std::string text) { kpjh = std::move(text); }
  void SetSksbbh(std::string text) { sksbbh = std::move(text); }
  void SetSwjg(std::string name, std::string code);
  void SetSkm(std::string text) { skm = std::move(text); }
  void SetQmz(std::string text) { qmz = std::move(text); }
  void SetZfrqZfr(std::string date, std::string name);
  void SetFpdmFphm(std::string code, std::string number);
  void SetLastDeclareTime(std::string text) { LastDeclareTime = std::move(text); }
  std::string GetXhdwsbh() const { return xhdwsbh; }
  std::string GetFpdm() const { return fpdm; }
  std::string GetFphm() const { return fphm; }
  std::string GetSkm() const { return skm; }
  std::string GetQmz() const { return qmz; }
  std::string GetKprq() const { return kprq; }

  // Void of an issued invoice: may the invoice held (read from its record) be voided?
  int64_t CheckBlankout(const std::string& amount, const std::string& lastDeclareDate);
  // The data of the device's void call: zfrq, amount, zfr, fpdm, fphm.
  int64_t BuildBlankoutData(std::string& out);

  // Adds one qtxm line (or one invoice) to TaxRateTotals under its invoice kind.
  void AddTaxRateTotal(const std::string& rate, const std::string& amount, const std::string& tax,
                       int kind);
  // Adds a refined-oil quantity in litres to OilTotals under its goods code; 0 or
  // kMxOilQuantity when the quantity is not a number the totals can hold.
  int64_t AddOilTotal(const std::string& goodsCode, const std::string& litres);

  int64_t ErrorCode = 0;
  std::string ErrorMsg;
  std::string kplx;
  std::string tspz;
  std::string xhdwsbh, xhdwmc, xhdwdzdh, xhdwyhzh;
  std::string ghdwsbh, ghdwmc, ghdwdzdh, ghdwyhzh;
  std::string bmbbbh;
  std::string hsslbs;
  int HsslbsValue = 0;
  std::string zhsl;
  std::string hjje;
  std::string hjse;
  std::string jshj;
  std::string bz, skr, fhr, kpr;
  std::string jmbbh;
  std::string zyspmc;
  std::string spsm;
  std::string qdbz;
  int QdbzValue = 0;
  std::string tzdbh;
  std::string ykfsje;
  uint8_t StatusByte = 0;
  std::string fplxdm;
  std::string ptxh, ptlx;
  std::string tqm;
  std::string cpyqybs;
  bool IsRefinedOil = false;
  std::vector<TextPair> OilTotals;
  std::vector<TaxRateTotal> TaxRateTotals;
  std::string kprq;
  std::string ssyf;
  std::string kpjh;
  int CodeDigits = 0;
  int NumberDigits = 0;
  int Xh = 0;
  std::string sksbbh;
  std::string kpsj;
  std::string swjgdm, swjgmc;
  std::string qmcs;
  std::string zfr, zfrq;
  bool IsBlankVoid = false;
  std::string LastDeclareTime;
  int RecordLength = 0;
  std::string fpdm, fphm;
  std::string skm;
  std::string qmz;
  std::string jym;
  int KplxValue = 0;
  std::string yfpdm, yfphm;

 protected:
  // Only RenewFromFresh assigns codecs: a whole codec from a fresh one of its own type.
  ZV_MxFunction& operator=(const ZV_MxFunction&) = default;
  // Assigning a string or a list keeps the memory it holds, so a codec renewed this way
  // allocates again only for a text longer than any it held before.
  template <class Codec>
  static bool RenewFromFresh(Codec& codec) {
    static const Codec* fresh = new Codec();  // never destroyed: calls may come during exit
    codec = *fresh;
    return true;
  }

  // ErrorCode = code, ErrorMsg = its text (empty for 0); returns code.
  int64_t SetResult(int64_t code);

  // The common record header, read from the start of a record through fphm (and, for kinds
  // other than 2, yfpdm and yfphm): the leading checks, StatusByte, KplxValue, RecordLength,
  // kprq, swjgdm, kpsj, zfrq, zfr, sksbbh, ykfsje, fpdm, fphm, yfpdm, yfphm; the type-dependent
  // positions into slots (amounts already signed by the kind). Leaves reader at the body and
  // limited to the record. Returns 0 or the reader's code.
  int64_t ReadRecordHeader(RecordReader& reader, RecordHeaderSlots& slots);
  // After the body and the device's skm: the signature by the trailer rule. storeQmz false
  // steps over it. Sets RecordLength to the whole record; returns 0 or kMxRecordLength.
  int64_t FinishRecord(RecordReader& reader, bool storeQmz);
  // The record from position 14 through yfphm for an issuing (kinds 0 and 1 only; any other
  // kind has no layout and is refused). oilMarker is the 4 characters at 286.
  void WriteRecordHeader(RecordWriter& writer, const RecordHeaderSlots& slots,
                         const std::string& oilMarker);
  // The invoice's code and number (and for a red invoice those of the invoice it reverses) are
  // written digit for digit; one of another width would move every later field of the record.
  int64_t CheckCodeWidths() const;
  // The header of the layouts with item tables, which keep both parties' tax numbers there:
  // hjje at 22, hjse at 34, xhdwsbh at 70 and 150, ghdwsbh at 110.
  RecordHeaderSlots PartyHeaderSlots() const;
  // Its reading: ReadRecordHeader, then those fields; a buyer of all zeros reads as none.
  int64_t ReadPartyHeader(RecordReader& reader, RecordHeaderSlots& slots);
  // CheckCodeWidths, and before it the issuing date, time and device number, which the
  // layouts with a fixed body after the header also write digit for digit.
  int64_t CheckIssueWidths() const;
  // BuildDeviceInvoice: the record goes to the device in the form its reader gives back,
  // written once from the request, read back, written again from that, so that reading the
  // stored record yields exactly the fields that were signed. code is the result of the
  // codec's own checks; out is empty unless everything succeeds.
  int64_t BuildStoredRecord(std::string& out, int64_t code, const RecordBodyForm& form);
  // ParseDeviceInvoice: the body, then the signature by the trailer rule.
  int64_t ReadWholeRecord(const char* record, const RecordBodyForm& form);
  // CountTaxRates reads the record into a scratch codec, so that counting changes none of the
  // invoice fields of the codec that counts: the scratch gets the digit widths, and gives back
  // the record's status byte, kind and length.
  void PrepareScratch(ZV_MxFunction& scratch) const;
  void TakeRecordState(const ZV_MxFunction& scratch);
  // The refined-oil block after the header: entry count, kind flag, then code and litres.
  void WriteOilBlock(RecordWriter& writer);
  // The query group's opening, left open for the codec's own elements: group with xh, then
  // fpdm as the type shows it, fphm, fpzt, ptlx and ptxh.
  void AddGroupHead(XmlAppender& doc, const std::string& shownFpdm);
  // The closing texts of the codecs with item tables: tzdbh through ykfsje.
  void AddGroupClosing(XmlAppender& doc);
  // Closes the group, which the appender has written to its text as it went.
  int64_t FinishGroup(XmlAppender& doc);
  // The reversed invoice of the signed text. An all-zero reversed code is no reversed invoice:
  // the stored record reads it as empty, and verification must rebuild the text signed at
  // issuing.
  void AppendReversedInvoice(std::string& out);
  // A request line of a refined-oil invoice into OilTotals: tonnes become litres by the goods
  // code's factor, other units count as they stand.
  int64_t AddOilLine(const InvoiceItem& line);

 private:
  void ReadReversedInvoice(RecordReader& reader);
  int64_t TakeStoredForm(const std::string& body, const RecordBodyForm& form);

  int QmzLength = 0;  // signature characters announced at 282 of the record read last
};

// Litres of a refined-oil quantity given in tonnes: quantity x the goods code's factor, "0"
// when the code has none. Returns 0, or kMxOilQuantity when the quantity is not a number.
int64_t ConvertOilQuantity(const std::string& goodsCode, const std::string& quantity,
                           std::string& out);
// The 8-character extraction code of electronic invoices: letters A-I at even positions,
// digits 0-8 at odd ones, drawn from the system's random source. False (out empty) when the
// source fails.
bool MakeRandomCode(std::string& out);

// The record's kinds 1 and 4 (a red invoice, voided or not) carry their amounts unsigned.
bool IsRedKind(int kind);

// An element of the request or the query group and the field it travels in.
struct FieldElement {
  const char* name;
  std::string ZV_MxFunction::*field;
};
struct ItemElement {
  const char* name;
  std::string InvoiceItem::*field;
};

// Request and query-group XML. A field keeps its value when the request leaves its element out.
void ReadText(XmlDocument& doc, const char* name, std::string& field);
void ReadTexts(XmlDocument& doc, ZV_MxFunction& codec, const FieldElement* begin,
               const FieldElement* end);
void AddText(XmlAppender& doc, const char* name, const std::string& text);
void AddWithNumber(XmlAppender& doc, const char* name, const char* attribute, int64_t value);
// The lines that both the count and the list hold: the loops never index past the list.
size_t LinesOf(int count, size_t listSize);

// The lines of a request table whose element the document is at: the count attribute sizes
// the list, so a count above limit is refused (tooMany) before any line exists; each group
// names its line by xh (badIndex outside the count) and readLine(line) reads it, or refuses
// with a code.
template <class Line, class ReadLine>
int64_t ReadRequestGroups(XmlDocument& doc, int limit, int64_t tooMany, int64_t badIndex,
                          int& count, std::vector<Line>& lines, ReadLine readLine) {
  count = CrtAtoi(doc.GetAttribute("count").c_str());
  if (count > limit) return tooMany;
  if (count > 0) lines.resize(count);
  doc.EnterElement();
  while (doc.FindNextElement("group")) {
    int xh = CrtAtoi(doc.GetAttribute("xh").c_str());
    if (xh < 1 || xh > count) return badIndex;
    doc.EnterElement();
    if (int64_t code = readLine(lines[xh - 1])) return code;
    doc.LeaveElement();
  }
  doc.LeaveElement();
  return 0;
}

// The qtxm table of a request: a count above limit is refused (tooMany) before any line exists.
int64_t ReadOtherList(XmlDocument& doc, int limit, int64_t tooMany, int& count,
                      std::vector<OtherItem>& lines);
// The qtxm table of a record: the count, then sl, je and se of each line.
void ReadOtherTable(RecordReader& reader, int& count, std::vector<OtherItem>& lines);
void WriteOtherTable(RecordWriter& writer, int count, const std::vector<OtherItem>& lines);
// The refined-oil block of a stored record is not kept: its totals are the issuing request's
// business.
void SkipOilBlock(RecordReader& reader);

}  // namespace zv
