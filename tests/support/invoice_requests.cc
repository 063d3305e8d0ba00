#include "support/invoice_requests.h"

#include <cstdlib>
#include <vector>

#include "device/czovoxx.h"
#include "device/device_api.h"

namespace zvtest {

namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
constexpr char kDevicePin[] = "88888888";  // the emulated device's development PIN
constexpr size_t kVatSkmLength = 112;
constexpr size_t kQmzLengthAt = 282;

std::string Element(const std::string& name, const std::string& text) {
  return text.empty() ? "<" + name + "/>" : "<" + name + ">" + text + "</" + name + ">";
}

std::string LineGroup(size_t xh, const InvoiceLine& l) {
  return "<group xh=\"" + std::to_string(xh) + "\">" + Element("fphxz", "0") + Element("spmc", l.spmc) +
         Element("spsm", "") + Element("ggxh", l.ggxh) + Element("dw", l.dw) + Element("spsl", l.spsl) +
         Element("dj", l.dj) + Element("je", l.je) + Element("sl", l.sl) + Element("se", l.se) +
         Element("hsbz", "0") + Element("spbm", l.spbm) + Element("zxbm", "") + Element("yhzcbs", "0") +
         Element("slbs", "") + Element("zzstsgl", "") + "</group>";
}

// Flips the sign as text, so the decimals stay exactly as written: "13.00" becomes "-13.00" and
// back. The amount must not be empty, or the result is a lone "-".
std::string Negated(const std::string& amount) { return amount[0] == '-' ? amount.substr(1) : "-" + amount; }

size_t QmzLength(const std::string& record) {
  // The four hex digits at 282 need a record of at least 286 characters; a shorter one counts as
  // having no signature. "0040" gives 64, which ReadTrailer uses as a number of characters.
  if (record.size() < kQmzLengthAt + 4) return 0;
  return std::strtoul(record.substr(kQmzLengthAt, 4).c_str(), nullptr, 16);
}

}  // namespace

TestInvoice BlueInvoice(const std::string& fpdm, const std::string& fphm) {
  TestInvoice v;
  v.fpdm = fpdm;
  v.fphm = fphm;
  // The amounts must agree with each other: 2 x 50 is 100.00, 13% of that is 13.00, and the total
  // below is 113.00. Change one and the others have to follow.
  v.lines = {InvoiceLine{"*电子元件*芯片", "型号A", "个", "2", "50", "100.00", "0.13", "13.00",
                         "1090511030000000000"}};
  v.hjje = "100.00";
  v.hjse = "13.00";
  v.jshj = "113.00";
  return v;
}

TestInvoice RedInvoice(const TestInvoice& blue, const std::string& fphm) {
  TestInvoice v = blue;
  v.fphm = fphm;
  v.kplx = "1";
  // Quantity, amount and tax change sign while price and rate stay positive, so the line still
  // multiplies out: -2 x 50 is -100.00.
  for (InvoiceLine& line : v.lines) {
    line.spsl = Negated(line.spsl);
    line.je = Negated(line.je);
    line.se = Negated(line.se);
  }
  v.hjje = Negated(blue.hjje);
  v.hjse = Negated(blue.hjse);
  v.jshj = Negated(blue.jshj);
  v.tzdbh = "1234567890123456";
  // Code and number of the blue invoice, which tie the reversal to it; v.fpdm is kept from the
  // copy, and only fphm differs.
  v.yfpdm = blue.fpdm;
  v.yfphm = blue.fphm;
  return v;
}

std::string InvoiceFields(const TestInvoice& v) {
  std::string xml = Element("fpdm", v.fpdm) + Element("fphm", v.fphm) + Element("cpyqybs", "") +
                    Element("kplx", v.kplx) + Element("ptlx", "") + Element("ptxh", "") +
                    Element("tspz", v.tspz) + Element("xhdwsbh", v.xhdwsbh) + Element("xhdwmc", v.xhdwmc) +
                    Element("xhdwdzdh", "北京市海淀区 010-1") + Element("xhdwyhzh", "工行 6222") +
                    Element("ghdwsbh", v.ghdwsbh) + Element("ghdwmc", v.ghdwmc) +
                    Element("ghdwdzdh", "上海市 021-2") + Element("ghdwyhzh", "建行 6217") +
                    Element("bmbbbh", "33.0") + Element("hsslbs", v.hsslbs);
  xml += "<fyxm count=\"" + std::to_string(v.lines.size()) + "\">";
  for (size_t i = 0; i < v.lines.size(); ++i) xml += LineGroup(i + 1, v.lines[i]);
  xml += "</fyxm><qtxm count=\"0\"></qtxm>";
  xml += Element("zhsl", v.zhsl) + Element("hjje", v.hjje) + Element("hjse", v.hjse) +
         Element("jshj", v.jshj) + Element("bz", "备注") + Element("skr", "收款人") +
         Element("fhr", "复核人") + Element("kpr", "开票人") + Element("jmbbh", "") +
         Element("zyspmc", "") + Element("spsm", "") + Element("qdbz", v.qdbz) + Element("ssyf", "202612") +
         Element("kpjh", "0") + Element("tzdbh", v.tzdbh) + Element("yfpdm", v.yfpdm) +
         Element("yfphm", v.yfphm) + Element("qmcs", "");
  return xml;
}

std::string FpkjRequest(const FpkjFields& f, const TestInvoice& invoice) {
  return std::string(kHead) + "<business id=\"FPKJ\"><body><input>" + Element("sksbbh", f.sksbbh) +
         Element("sksbkl", f.sksbkl) + Element("certpwd", f.certpwd) + Element("qmfs", f.qmfs) +
         Element("fplxdm", f.fplxdm) + InvoiceFields(invoice) + "</input></body></business>";
}

std::string FpqmyqRequest(const FpqmyqFields& f) {
  return std::string(kHead) + "<business id=\"FPQMYQ\"><body><input>" + Element("nsrsbh", f.nsrsbh) +
         Element("sksbbh", f.sksbbh) + Element("sksbkl", f.sksbkl) + Element("certpwd", f.certpwd) +
         Element("fplxdm", f.fplxdm) + Element("fpdm", f.fpdm) + Element("fphm", f.fphm) +
         Element("czlx", f.czlx) + "</input></body></business>";
}

// `output` has to end with its own line break, as SuccessTail and FailureTail do, because the
// closing tag follows it directly.
std::string HandlerResponse(const std::string& code, const std::string& comment, const std::string& output) {
  return std::string(kHead) + "<business comment=\"" + comment + "\" id=\"" + code +
         "\">\n<body>\n<output>\n" + output + "</output>\n</body>\n</business>\n";
}

std::string SuccessTail() { return "<returncode>0</returncode>\n<returnmsg>成功</returnmsg>\n"; }

std::string FailureTail(const std::string& returncode, const std::string& returnmsg) {
  return "<returncode>" + returncode + "</returncode>\n<returnmsg>" + returnmsg + "</returnmsg>\n";
}

std::string StoredInvoiceRecord(const std::string& fplxdm, const std::string& fpdm12, const std::string& fphm) {
  zv::CZovoxx device;
  std::string record;
  int length = 0;
  std::string pin = kDevicePin;
  // Each step needs the one before it: session, PIN, type, then the query that gives the length.
  // The first refusal ends the chain and leaves `record` empty.
  if (device.OpenApp() && zv::DeviceLibrary().CheckPIN(&pin[0]) == 0 && device.SelectInvoType(fplxdm) &&
      device.QueryInvoText(0, fpdm12 + fphm + "00000001", &length)) {
    // One character more than the reported length, for the terminating zero that the assignment
    // from buffer.data() relies on.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    device.FetchQueryResult(buffer.data(), buffer.size());
    record = buffer.data();
  }
  // Reached on every path, so a failed step does not leave the session open.
  zv::DeviceLibrary().CloseApp();
  return record;
}

StoredTrailer ReadTrailer(const std::string& record, bool isSigned) {
  StoredTrailer trailer;
  // An unsigned record still announces a signature width, so the caller must say whether one is
  // present; taking the width at its word would shift skm too far forward.
  const size_t qmzLength = isSigned ? QmzLength(record) : 0;
  // Also keeps the unsigned subtraction below from wrapping around; a record that is too short
  // gives two empty texts.
  if (record.size() < qmzLength + kVatSkmLength) return trailer;
  // In a signed record of 500 characters with a qmz of 64, skm starts at 500 - 64 - 112 = 324 and
  // qmz at 436. Unsigned, skm starts at 388 and qmz is empty.
  trailer.skm = record.substr(record.size() - qmzLength - kVatSkmLength, kVatSkmLength);
  trailer.qmz = record.substr(record.size() - qmzLength);
  return trailer;
}

}  // namespace zvtest
