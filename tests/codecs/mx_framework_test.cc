/*
 * Exercises the invoice codec framework with gtest, from single table lookups up to whole device
 * records. A minimal codec, ProbeCodec, passes records through the shared RecordReader and
 * RecordWriter, so the header, length and signature rules are tested without a real invoice body.
 * Records are hex text built by hand: PositiveRecordBody supplies everything from position 14 on,
 * and Framed puts the 14 leading characters before it. The two record fixtures set the digit
 * widths that parsing needs before any text is looked at. The remaining tests call the void
 * checks, tax rate totals, oil quantities and random codes directly, mostly through tables of
 * named cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "codecs/mx_function.h"
#include "codecs/mx_messages.h"
#include "codecs/mx_record.h"
#include "codecs/mx_registry.h"

namespace zv {
namespace {

// ---------------------------------------------------------------- messages

TEST(MxMessages, EveryCodeHasItsTextByteForByte) {
  // Entry i is the text of code kMxBase + i, so position is the only link between a code and its
  // message. Inserting a line in the middle shifts each later message by one. More texts than
  // kMxMessageCount do not compile.
  const char* const kTexts[kMxMessageCount] = {
      "成功",
      "费用项目条数有误",
      "清单项目条数有误",
      "其它项目条数有误",
      "解析税控设备发票时未设置发票代码长度",
      "解析税控设备发票时未设置发票号码长度",
      "解析税控盘发票长度有误",
      "费用项目条数最多8条",
      "清单项目条数最多2000条",
      "其它项目条数最多255条",
      "签名参数长度不合法",
      "发票查询未设置报文序号",
      "红字发票金额超出限制",
      "红字发票超出限定天数",
      "作废金额不等于原发票金额",
      "作废日期格式错误",
      "开票日期格式错误",
      "跨月不能作废",
      "此发票已开负数发票，不能作废",
      "已抄报发票不能作废",
      "清单标志格式错误",
      "成品油发票不允许带清单",
      "成品油发票不允许使用差额征收、减按计征开票",
      "成品油发票商品编码不能为非成品油编码",
      "非成品油发票商品编码不能为成品油商品编码",
      "成品油发票数量不能为负或为空",
      "成品油发票单位只能为吨或升",
  };
  for (int i = 0; i < kMxMessageCount; ++i) {
    SCOPED_TRACE(i);
    const char* text = MxMessageText(kMxBase + i);
    // ASSERT rather than EXPECT, because the next line builds a std::string from the pointer,
    // which is undefined for null.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), kTexts[i]);
  }
  // The GBK bytes themselves, so that a change of the build's character set shows here.
  EXPECT_EQ(std::string(MxMessageText(kMxBase)), "\xb3\xc9\xb9\xa6");
  // Six bytes are three two-byte characters, so the cut does not split one.
  EXPECT_EQ(std::string(MxMessageText(kMxOilQuantity)).substr(0, 6), "\xb3\xc9\xc6\xb7\xd3\xcd");
}

TEST(MxMessages, CodesOutsideTheTableHaveNoText) {
  // The values sit directly on both sides of the table as well as far away. The last one adds 2^32
  // to a valid code: a lookup that narrowed the code to 32 bits would land on kMxBase and wrongly
  // find the success text.
  const int64_t kOutside[] = {0, -1, kMxBase - 1, kMxBase + kMxMessageCount, 0x1000000,
                              kMxBase + (int64_t{1} << 32)};
  for (int64_t code : kOutside) {
    SCOPED_TRACE(code);
    EXPECT_EQ(MxMessageText(code), nullptr);
  }
  // Pins kMxOilUnit as the last code. A code added behind it, or a count raised alone, fails here.
  EXPECT_EQ(kMxOilUnit, kMxBase + kMxMessageCount - 1);
}

// ---------------------------------------------------------------- registry

ZV_MxFunction* CreateNothingA() { return nullptr; }
// Neither creator is called by the lookup test. They serve as two distinct addresses, which show
// which table row was matched.
ZV_MxFunction* CreateNothingB() { return nullptr; }

TEST(MxRegistry, LooksCodesUpIgnoringAsciiCaseOnly) {
  // The key 0xC1 is there for the folding cases: adding 0x20, as ASCII lower-casing does, gives
  // 0xE1. A lookup that folded by arithmetic or by locale could match the two, so the case table
  // demands that only the exact byte is found.
  const MxFunctionEntry kTable[] = {
      {"abc", &CreateNothingA}, {"026", &CreateNothingB}, {"\xc1", &CreateNothingA}};
  const struct {
    const char* name;
    const char* code;
    MxFunctionCreator want;
  } kCases[] = {
      {"exact", "abc", &CreateNothingA},
      {"upper case", "ABC", &CreateNothingA},
      {"mixed case", "aBc", &CreateNothingA},
      {"digits", "026", &CreateNothingB},
      {"prefix of a key", "02", nullptr},
      {"key is a prefix", "0260", nullptr},
      {"empty", "", nullptr},
      {"null", nullptr, nullptr},
      {"non-ASCII byte exact", "\xc1", &CreateNothingA},
      {"non-ASCII byte is not folded", "\xe1", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindMxCreator(kTable, std::size(kTable), c.code), c.want);
  }
}

// Null, empty and unlisted codes all give a null pointer, so a caller has to test the result
// before using it.
TEST(MxRegistry, UnknownOrNullCodesCreateNothing) {
  EXPECT_EQ(CreateMxFunction(nullptr), nullptr);
  EXPECT_EQ(CreateMxFunction(""), nullptr);
  EXPECT_EQ(CreateMxFunction("008"), nullptr);
}

TEST(MxRegistry, HoldsExactlyTheServedInvoiceTypes) {
  // The codes go into a vector and not a set, so that a code registered twice shows up as an extra
  // element. Sorting makes the comparison independent of the order of kMxFunctions.
  std::vector<std::string> codes;
  for (size_t i = 0; i < kMxFunctionCount; ++i) codes.emplace_back(kMxFunctions[i].code);
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<std::string>{"004", "005", "006", "007", "025", "026"}));
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    ZV_MxFunction* codec = CreateMxFunction(code.c_str());
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->GetFplxdm(), code);
    // The virtual GetFplxdm and the field fplxdm are two sources of the same code. Both are
    // compared with the registry key, so a codec that forgets to fill the field in its
    // constructor, or is registered under a wrong key, is caught.
    EXPECT_EQ(codec->fplxdm, code);
    EXPECT_EQ(codec->ErrorCode, 0);
    EXPECT_TRUE(codec->ErrorMsg.empty());
    // CreateMxFunction hands over ownership, so the caller deletes the codec, here through the
    // base class pointer.
    delete codec;
  }
}

// ---------------------------------------------------------------- a codec over the shared header

// The smallest codec on the common record: its body is one length-prefixed text (bz) and its
// trailer a 20-character skm, so every header rule shows without a real invoice body.
class ProbeCodec : public ZV_MxFunction {
 public:
  // The field is set here and not left to the base: while a base constructor runs, a virtual call
  // does not reach this override.
  ProbeCodec() { fplxdm = GetFplxdm(); }

  int64_t ParseInputXml(XmlDocument&) override { return 0; }
  int64_t ParseInvoiceXml(XmlDocument&) override { return 0; }
  // Parsing and counting share Read and differ only in the flag, which decides whether the
  // signature is stored in qmz or merely stepped over.
  int64_t ParseDeviceInvoice(const char* record) override { return Read(record, true); }
  int64_t CountTaxRates(const char* record) override { return Read(record, false); }
  int64_t BuildSignData(std::string&) override { return 0; }
  // The writer appends to out, hence the clear first. Its errors stick, so the single check at the
  // end covers the header and the body, and SetResult turns it into ErrorCode and ErrorMsg. The
  // output begins at position 14 and stops after bz: leading bytes, skm and signature are not part
  // of it.
  int64_t BuildDeviceInvoice(std::string& out) override {
    out.clear();
    RecordWriter writer(out);
    RecordHeaderSlots slots;
    slots.Amount22 = hjje;
    slots.Amount34 = hjse;
    slots.Text70 = xhdwsbh;
    slots.Text110 = ghdwsbh;
    slots.Text150 = xhdwsbh;
    WriteRecordHeader(writer, slots, "0000");
    writer.LengthText(bz);
    return SetResult(writer.Error());
  }
  int64_t BuildGroupXml(std::string&) override { return 0; }
  int64_t CheckInvoice() override { return 0; }
  void ResetRecord() override { RecordLength = Xh = 0; }
  std::string GetFplxdm() override { return "999"; }
  int GetBufferSize() override { return 8192; }
  int64_t ReservedOperation() override { return 0; }

  // Starts at -1 so that a 0 read from the record can be told from a header that was never read to
  // its end.
  int OilMarker = -1;

 private:
  // Reads header, body and trailer in record order. ReadRecordHeader fills the common fields of
  // the codec itself, while values whose meaning depends on the invoice type come back in slots
  // and are assigned here. If the header fails, its code is returned at once and those assignments
  // do not happen.
  int64_t Read(const char* record, bool storeQmz) {
    RecordReader reader(record);
    RecordHeaderSlots slots;
    if (int64_t code = ReadRecordHeader(reader, slots)) return code;
    hjje = slots.Amount22;
    hjse = slots.Amount34;
    xhdwsbh = slots.Text70;
    ghdwsbh = slots.Text110;
    OilMarker = slots.OilMarker;
    // Kind 2 is a voided blank paper, whose record has neither body nor skm after the invoice
    // number. Reading them anyway would run into the signature or past the end of the record.
    if (KplxValue != 2) {
      // Both values go into locals first and reach bz and skm only if the reader has not failed,
      // so a record cut short in the body leaves the earlier values alone. The failure itself is
      // reported by FinishRecord.
      std::string remark;
      reader.LengthTextInto(remark);
      std::string code = reader.Digits(20);
      if (!reader.Failed()) {
        bz = remark;
        skm = code;
      }
    }
    return FinishRecord(reader, storeQmz);
  }
};

std::string Hex8(size_t value) {
  char text[16];
  // Eight digits and the terminator fit into the 16 characters. The cast is needed because %x
  // takes an unsigned, while size_t may be wider.
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

// Puts the device's leading bytes, status byte and body length in front of the rest.
std::string Framed(const std::string& status, const std::string& fromKprq) {
  // The length counts bytes and each byte is two characters, hence the division by 2: 296
  // characters give 148, written 00000094. The prefix is 4 + 2 + 8 = 14 characters, which is why
  // the rest starts at position 14. The text passed in must have an even number of characters.
  return "0000" + status + Hex8(fromKprq.size() / 2) + fromKprq;
}

// Positions 14 to the signature of a kind-0 invoice, written field by field from the layout.
std::string PositiveRecordBody(const std::string& kindByte = "00",
                               const std::string& reversed = std::string(20, '0')) {
  // The positions in the comments count from the start of the framed record, not of this string.
  // Tests that patch or cut a field therefore subtract 14: the amount at 22 is found at index 8
  // here.
  std::string r;
  r += "20261226";                                  // 14 kprq
  // Amounts are hundredths in hex: 0x4d2 is 1234, so 12.34.
  r += "0000000004d2";                              // 22 first amount: 12.34
  r += "00000000007b";                              // 34 second amount: 1.23
  r += "313331303030303030303030";                  // 46 swjgdm "131000000000"
  // Texts are stored as the hex of their bytes, padded with spaces. These 18 bytes and two spaces
  // make 20 bytes, or 40 characters, which leads exactly to position 110.
  r += "3931313130303030" "4d4130313233343536" "37" "2020";  // 70 "91110000MA01234567"
  r += std::string(40, '0');                        // 110 all zero bytes
  r += "4142432020202020202020202020202020202020";  // 150 "ABC"
  r += kindByte;                                    // 190
  r += "101112";                                    // 192 kpsj
  r += "00000000" "000000";                         // 198 void date and time
  r += "d5c5c8fd" "20202020202020202020202020202020";  // 212 zfr "张三"
  r += "00" "0001";                                 // 252, 254
  r += "661234567890";                              // 258 sksbbh
  r += "000000000000";                              // 270 ykfsje
  // This length counts characters, unlike the body length in the frame, which counts bytes: 0x10
  // means the 16 characters of kQmz, which add 8 to the body length.
  r += "0010";                                      // 282 qmz: 16 characters
  r += "0000";                                      // 286 no refined-oil block
  // The record does not state how wide these two numbers are. The reader takes the widths from
  // CodeDigits and NumberDigits, so other widths would shift everything behind this point.
  r += "044031900111" "12345678";                   // 290 fpdm (12), fphm (8)
  r += reversed;                                    // yfpdm, yfphm
  // One length byte, then that many bytes: 03 and the three bytes of "abc". With widths 12 and 8
  // this prefix stands at 290 + 20 + 20 = 330.
  r += "03" "616263";                               // body: bz "abc"
  r += "11223344556677889900";                      // skm
  return r;
}

// Its 16 characters match the length that PositiveRecordBody announces at 282. Changing one
// without the other breaks the signature tests.
const std::string kQmz = "ABCDEF0123456789";

// A heap block of exactly the text and its terminator, so that ASan reports any read past it.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

class RecordHeaderTest : public ::testing::Test {
 protected:
  ProbeCodec codec;
  void SetUp() override {
    // Without both widths a parse stops with kMxNoCodeDigits or kMxNoNumberDigits before it reads
    // the record.
    codec.CodeDigits = 12;
    codec.NumberDigits = 8;
  }
};

TEST_F(RecordHeaderTest, ReadsTheCommonFieldsOfAHandWrittenRecord) {
  // Status 0x80 has its high bit set, yet the kind comes out as 0: StatusByte keeps the whole
  // byte, while KplxValue leaves that bit out.
  std::string record = Framed("80", PositiveRecordBody() + kQmz);
  ASSERT_EQ(codec.ParseDeviceInvoice(record.c_str()), 0);
  EXPECT_EQ(codec.StatusByte, 0x80);
  EXPECT_EQ(codec.KplxValue, 0);
  EXPECT_EQ(codec.kprq, "20261226");
  EXPECT_EQ(codec.hjje, "12.34");
  EXPECT_EQ(codec.hjse, "1.23");
  EXPECT_EQ(codec.swjgdm, "131000000000");
  EXPECT_EQ(codec.xhdwsbh, "91110000MA01234567");
  // Zero filling means "no value" for texts and dates, which read as empty. A zero amount, in
  // contrast, reads as "0.00", as ykfsje shows below.
  EXPECT_EQ(codec.ghdwsbh, "");
  EXPECT_EQ(codec.kpsj, "101112");
  EXPECT_EQ(codec.zfrq, "");
  EXPECT_EQ(codec.zfr, "张三");
  EXPECT_EQ(codec.sksbbh, "661234567890");
  EXPECT_EQ(codec.ykfsje, "0.00");
  EXPECT_EQ(codec.OilMarker, 0);
  EXPECT_EQ(codec.fpdm, "044031900111");
  EXPECT_EQ(codec.fphm, "12345678");
  EXPECT_EQ(codec.yfpdm, "");
  EXPECT_EQ(codec.yfphm, "");
  EXPECT_EQ(codec.bz, "abc");
  EXPECT_EQ(codec.skm, "11223344556677889900");
  EXPECT_EQ(codec.qmz, kQmz);
  // After a successful parse RecordLength is the size of the whole record in characters, with the
  // 14 leading ones and the signature included.
  EXPECT_EQ(codec.RecordLength, static_cast<int>(record.size()));
  EXPECT_EQ(codec.ErrorCode, 0);
  EXPECT_TRUE(codec.ErrorMsg.empty());
}

TEST_F(RecordHeaderTest, SignsTheAmountsOfRedKindsUnlessTheyAreZero) {
  std::string body = PositiveRecordBody("01", "044031900110" "00000099");
  // A first amount of zero in a red record must come out as "0.00" and not as "-0.00". The second
  // replacement sets the credited amount to 0x64, which is 100 hundredths or 1.00.
  body.replace(22 - 14, 12, "000000000000");
  body.replace(270 - 14, 12, "000000000064");
  std::string record = Framed("01", body);
  ASSERT_EQ(codec.ParseDeviceInvoice(record.c_str()), 0);
  EXPECT_EQ(codec.hjje, "0.00");
  EXPECT_EQ(codec.hjse, "-1.23");
  EXPECT_EQ(codec.ykfsje, "1.00");  // the credited amount is never signed
  EXPECT_EQ(codec.yfpdm, "044031900110");
  EXPECT_EQ(codec.yfphm, "00000099");

  // Kind 4 gets a minus sign like kind 1, while kind 3 below stays positive like kind 0. The sign
  // comes from the status byte: the kind byte at 190 is "00" in both of these records.
  record = Framed("04", PositiveRecordBody());
  ASSERT_EQ(codec.ParseDeviceInvoice(record.c_str()), 0);
  EXPECT_EQ(codec.hjje, "-12.34");
  record = Framed("83", PositiveRecordBody());
  ASSERT_EQ(codec.ParseDeviceInvoice(record.c_str()), 0);
  EXPECT_EQ(codec.StatusByte, 0x83);
  EXPECT_EQ(codec.KplxValue, 3);
  EXPECT_EQ(codec.hjje, "12.34");
}

TEST_F(RecordHeaderTest, AnAllZeroReversedCodeEmptiesBothReversedFields) {
  // The old value proves that the field is actively emptied. The number in the record is not zero,
  // so the zero code alone decides for both fields.
  codec.yfphm = "old";
  std::string record = Framed("00", PositiveRecordBody("00", std::string(12, '0') + "12345678"));
  ASSERT_EQ(codec.ParseDeviceInvoice(record.c_str()), 0);
  EXPECT_EQ(codec.yfpdm, "");
  EXPECT_EQ(codec.yfphm, "");
}

TEST_F(RecordHeaderTest, AVoidedBlankPaperEndsAfterItsNumber) {
  // Cuts the body right behind fphm, at position 310 of the framed record, so that reversed
  // invoice, bz and skm are absent.
  std::string blank = PositiveRecordBody().substr(0, 290 + 12 + 8 - 14);
  blank.replace(198 - 14, 8, "20261227");
  // Marker values: a parse of a blank paper without a signature must leave both fields as they
  // were.
  codec.qmz = "kept";
  codec.bz = "kept";
  std::string record = Framed("02", blank);
  ASSERT_EQ(codec.ParseDeviceInvoice(record.c_str()), 0);
  EXPECT_EQ(codec.RecordLength, 290 + 12 + 8);
  EXPECT_EQ(codec.zfrq, "20261227");
  EXPECT_EQ(codec.qmz, "kept");
  EXPECT_EQ(codec.bz, "kept");

  // The same blank paper with 16 more characters. They equal the length announced at 282, so they
  // are taken as the signature and counted in RecordLength, which becomes 326.
  record = Framed("02", blank + kQmz);
  ASSERT_EQ(codec.ParseDeviceInvoice(record.c_str()), 0);
  EXPECT_EQ(codec.qmz, kQmz);
  EXPECT_EQ(codec.RecordLength, 290 + 12 + 8 + 16);
}

TEST_F(RecordHeaderTest, TheTrailerRuleTakesTheSignatureOnlyWhenItFillsTheRecord) {
  std::string unsigned_ = Framed("00", PositiveRecordBody());
  // A record may end without its signature even though a length is announced. That is a success,
  // and the earlier qmz stays.
  codec.qmz = "previous";
  ASSERT_EQ(codec.ParseDeviceInvoice(unsigned_.c_str()), 0);
  EXPECT_EQ(codec.qmz, "previous");

  // The space replaces the first character, so the tail still has 16 characters. Length is judged
  // before trimming; the stored value then has 15.
  std::string padded = Framed("00", PositiveRecordBody() + " " + kQmz.substr(1));
  ASSERT_EQ(codec.ParseDeviceInvoice(padded.c_str()), 0);
  EXPECT_EQ(codec.qmz, kQmz.substr(1));  // trimmed

  codec.qmz = "previous";
  ASSERT_EQ(codec.CountTaxRates(Framed("00", PositiveRecordBody() + kQmz).c_str()), 0);
  EXPECT_EQ(codec.qmz, "previous");  // the statistics only step over it

  // Tails of 2, 18 and 14 characters: neither nothing nor exactly the 16 announced, so each one is
  // refused. All are even, as Framed needs.
  for (const std::string& tail : {std::string("AB"), kQmz + "AB", kQmz.substr(2)}) {
    SCOPED_TRACE(tail);
    EXPECT_EQ(codec.ParseDeviceInvoice(Framed("00", PositiveRecordBody() + tail).c_str()),
              kMxRecordLength);
    EXPECT_EQ(codec.ErrorMsg, MxMessageText(kMxRecordLength));
  }
}

TEST_F(RecordHeaderTest, WalksAConcatenationByRecordLength) {
  std::string first = Framed("00", PositiveRecordBody() + kQmz);
  std::string second = Framed("03", PositiveRecordBody());
  std::string all = first + second;
  ASSERT_EQ(codec.ParseDeviceInvoice(all.c_str()), 0);
  ASSERT_EQ(codec.RecordLength, static_cast<int>(first.size()));
  // RecordLength is the step to the next record, so it has to be used before the next parse
  // overwrites it. The first record carries a signature and the second does not, which shows that
  // the step follows each record's own size.
  ASSERT_EQ(codec.ParseDeviceInvoice(all.c_str() + codec.RecordLength), 0);
  EXPECT_EQ(codec.KplxValue, 3);
  EXPECT_EQ(codec.RecordLength, static_cast<int>(second.size()));
}

TEST_F(RecordHeaderTest, LeadingChecksComeFirstInTheirOrder) {
  // Must outlive the table below, which keeps pointers into it.
  std::string record = Framed("00", PositiveRecordBody());
  const struct {
    const char* name;
    int codeDigits, numberDigits;
    const char* text;
    int64_t want;
  } kCases[] = {
      {"no code width", 0, 8, record.c_str(), kMxNoCodeDigits},
      {"negative code width", -1, 0, record.c_str(), kMxNoCodeDigits},
      {"no number width", 12, 0, "", kMxNoNumberDigits},
      {"null text", 12, 8, nullptr, kMxRecordLength},
      {"three characters", 12, 8, "000", kMxRecordLength},
      {"header cut short", 12, 8, "00000000", kMxRecordLength},
  };
  for (const auto& c : kCases) {
    // The cases fix the order: code width, then number width, then the text. With widths -1 and 0
    // the code width is reported, and an empty text still yields the missing number width.
    SCOPED_TRACE(c.name);
    codec.CodeDigits = c.codeDigits;
    codec.NumberDigits = c.numberDigits;
    EXPECT_EQ(codec.ParseDeviceInvoice(c.text), c.want);
    EXPECT_EQ(codec.ErrorCode, c.want);
    EXPECT_EQ(codec.ErrorMsg, MxMessageText(c.want));
  }
}

TEST_F(RecordHeaderTest, ABodyLengthBeyondTheTextSetsOnlyTheLeadingFields) {
  std::string record = Framed("81", PositiveRecordBody());
  // Overwrites the body length at positions 6 to 13. Twice 0x7fffffff characters do not fit into
  // 32 bits, so a bounds check computed in int would overflow, and 0xffffffff below would read as
  // -1 in a signed int.
  record.replace(6, 8, "7fffffff");
  codec.kprq = "before";
  EXPECT_EQ(codec.ParseDeviceInvoice(record.c_str()), kMxRecordLength);
  EXPECT_EQ(codec.StatusByte, 0x81);
  EXPECT_EQ(codec.KplxValue, 1);
  // On this failure RecordLength holds the length as it stands in the record, not a size in
  // characters. A caller must not step by it after an error.
  EXPECT_EQ(codec.RecordLength, 0x7fffffff);
  EXPECT_EQ(codec.kprq, "before");
  record.replace(6, 8, "ffffffff");
  EXPECT_EQ(codec.ParseDeviceInvoice(record.c_str()), kMxRecordLength);
}

TEST_F(RecordHeaderTest, ALengthPrefixReachingPastTheRecordIsALengthError) {
  std::string body = PositiveRecordBody();
  body.replace(330 - 14, 2, "ff");  // bz claims 255 bytes inside a short record
  // 255 bytes need 510 characters. Past the prefix, 26 are left in the record, but with the
  // appended zeros the text has 626. The read would stay inside the text, so the error has to come
  // from the record's own end.
  std::string record = Framed("00", body) + std::string(600, '0');  // the text goes on
  EXPECT_EQ(codec.ParseDeviceInvoice(record.c_str()), kMxRecordLength);
}

TEST_F(RecordHeaderTest, EveryTruncationIsALengthErrorAndNeverAnOverRead) {
  const std::string record = Framed("00", PositiveRecordBody() + kQmz);
  for (size_t n = 0; n < record.size(); ++n) {
    // The frame still announces the full length while the text shrinks one character at a time,
    // starting from the empty text. The exact heap block makes a single byte read too far visible
    // under ASan.
    std::unique_ptr<char[]> cut = ExactCopy(record.substr(0, n));
    ProbeCodec probe;
    probe.CodeDigits = 12;
    probe.NumberDigits = 8;
    ASSERT_EQ(probe.ParseDeviceInvoice(cut.get()), kMxRecordLength) << n;
    ASSERT_EQ(probe.CountTaxRates(cut.get()), kMxRecordLength) << n;
  }
}

TEST_F(RecordHeaderTest, MutatedBytesGiveSuccessOrACodecError) {
  const std::string record = Framed("00", PositiveRecordBody() + kQmz);
  for (size_t i = 0; i < record.size(); ++i) {
    // One character is replaced at a time: by a hex digit, a letter that is no hex digit, a minus,
    // a space and a non-ASCII byte. Many results are still valid records, so both outcomes are
    // accepted, but no other code.
    for (char byte : {'f', 'z', '-', ' ', '\xb6'}) {
      std::string mutated = record;
      mutated[i] = byte;
      std::unique_ptr<char[]> copy = ExactCopy(mutated);
      ProbeCodec probe;
      probe.CodeDigits = 12;
      probe.NumberDigits = 8;
      int64_t code = probe.ParseDeviceInvoice(copy.get());
      ASSERT_TRUE(code == 0 || code == kMxRecordLength) << i << " " << byte;
      if (code == 0) {
        // A caller walking a concatenation adds RecordLength to its pointer, so success must not
        // report more than the text holds.
        ASSERT_LE(probe.RecordLength, static_cast<int>(mutated.size()));
      }
    }
  }
}

// ---------------------------------------------------------------- header writer

class RecordWriterTest : public RecordHeaderTest {
 protected:
  void SetUp() override {
    // Sets the two digit widths first; the values below are then valid for both building and
    // parsing.
    RecordHeaderTest::SetUp();
    codec.kprq = "20261226";
    codec.hjje = "12.34";
    codec.hjse = "1.23";
    codec.swjgdm = "131000000000";
    codec.xhdwsbh = "91110000MA01234567";
    codec.kpsj = "101112";
    codec.sksbbh = "661234567890";
    codec.ykfsje = "0";
    codec.fpdm = "044031900111";
    codec.fphm = "12345678";
    // The reversed invoice is filled in even though the kind is still 0, so that the zeros
    // expected for a positive invoice can only come from the kind.
    codec.yfpdm = "044031900110";
    codec.yfphm = "00000099";
    codec.bz = "abc";
  }
  // The written part as the device stores it, with skm and a signature of the length that
  // the writer announces at 282 (0x768 characters).
  std::string Stored(const std::string& status, const std::string& written) {
    // BuildDeviceInvoice ends after bz, so this adds what the parser expects behind it. The
    // signature must have exactly the announced 0x768 = 1896 characters, or the trailer rule
    // rejects the record.
    return Framed(status, written + "11223344556677889900" + kLongQmz);
  }
  const std::string kLongQmz = std::string(0x768, 'c');
};

TEST_F(RecordWriterTest, APositiveInvoiceHasKindZeroAndZerosForTheReversedInvoice) {
  std::string out;
  ASSERT_EQ(codec.BuildDeviceInvoice(out), 0);
  EXPECT_EQ(out.substr(190 - 14, 2), "00");
  EXPECT_EQ(out.substr(198 - 14, 14), std::string(14, '0'));
  EXPECT_EQ(out.substr(252 - 14, 6), "000001");
  // The writer announces a signature of 0x768 characters, followed by the marker for no
  // refined-oil block.
  EXPECT_EQ(out.substr(282 - 14, 8), "07680000");
  EXPECT_EQ(out.substr(310 - 14, 20), std::string(20, '0'));
  // The probe's own body starts right after; the written header matches the hand-written one
  // apart from the fields the two put differently (no zfr, a third text).
  std::string handWritten = PositiveRecordBody();
  EXPECT_EQ(out.substr(0, 70 - 14), handWritten.substr(0, 70 - 14));
  EXPECT_EQ(out.substr(258 - 14, 282 - 258), handWritten.substr(258 - 14, 282 - 258));
  // The substring of out has no length limit, so this also proves that nothing follows bz: 40
  // characters of numbers and then the 8 of "03616263".
  EXPECT_EQ(out.substr(290 - 14), handWritten.substr(290 - 14, 330 - 290 + 8));
}

TEST_F(RecordWriterTest, ARedInvoiceHasKindOneUnsignedAmountsAndTheReversedInvoice) {
  codec.KplxValue = 1;
  codec.hjje = "-12.34";
  std::string out;
  ASSERT_EQ(codec.BuildDeviceInvoice(out), 0);
  // The record holds magnitudes only. The minus is dropped when writing, and the reader below
  // restores it from the kind. That is also why hjse, set without a sign here, comes back as
  // "-1.23".
  EXPECT_EQ(out.substr(22 - 14, 12), "0000000004d2");
  EXPECT_EQ(out.substr(190 - 14, 2), "01");
  EXPECT_EQ(out.substr(310 - 14, 20), "044031900110" "00000099");

  ProbeCodec reader;
  reader.CodeDigits = 12;
  reader.NumberDigits = 8;
  ASSERT_EQ(reader.ParseDeviceInvoice(Stored("01", out).c_str()), 0);
  EXPECT_EQ(reader.hjje, "-12.34");
  EXPECT_EQ(reader.hjse, "-1.23");
  EXPECT_EQ(reader.yfpdm, codec.yfpdm);
  EXPECT_EQ(reader.yfphm, codec.yfphm);
  EXPECT_EQ(reader.bz, codec.bz);
  EXPECT_EQ(reader.qmz, kLongQmz);
}

TEST_F(RecordWriterTest, RefusesFieldsTheRecordCannotHold) {
  const struct {
    const char* name;
    void (*change)(ProbeCodec&);
  } kCases[] = {
      {"kind 2", [](ProbeCodec& c) { c.KplxValue = 2; }},
      {"kind 3", [](ProbeCodec& c) { c.KplxValue = 3; }},
      {"kind 4", [](ProbeCodec& c) { c.KplxValue = 4; }},
      {"kind -1", [](ProbeCodec& c) { c.KplxValue = -1; }},
      {"text of 256 bytes", [](ProbeCodec& c) { c.bz = std::string(256, 'x'); }},
      {"amount of 13 hex digits", [](ProbeCodec& c) { c.hjje = "2814749767106.56"; }},
      {"amount beyond 64 bits", [](ProbeCodec& c) { c.hjse = "99999999999999999999"; }},
      {"doubly signed amount", [](ProbeCodec& c) { c.ykfsje = "--5"; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh codec per case, so that one refused field cannot hide the effect of the next change.
    ProbeCodec probe;
    probe.CodeDigits = 12;
    probe.NumberDigits = 8;
    c.change(probe);
    std::string out = "stale";
    EXPECT_EQ(probe.BuildDeviceInvoice(out), kMxRecordFieldRefused);
    EXPECT_EQ(probe.ErrorCode, kMxRecordFieldRefused);
    EXPECT_EQ(probe.ErrorMsg, MxMessageText(kMxRecordFieldRefused));
  }
}

TEST_F(RecordWriterTest, TheWidestFieldsThatFitAreWritten) {
  codec.bz = std::string(255, 'x');
  // The largest value for 12 hex digits: 2^48 - 1 = 281474976710655 hundredths. One hundredth more
  // needs a 13th digit and is refused.
  codec.hjje = "2814749767106.55";
  std::string out;
  ASSERT_EQ(codec.BuildDeviceInvoice(out), 0);
  EXPECT_EQ(out.substr(22 - 14, 12), "ffffffffffff");
  // The length prefix of a text is written in upper case, whereas amounts are in lower case. The
  // reader accepts both.
  EXPECT_EQ(out.substr(330 - 14, 2), "FF");
  ProbeCodec reader;
  reader.CodeDigits = 12;
  reader.NumberDigits = 8;
  ASSERT_EQ(reader.ParseDeviceInvoice(Stored("00", out).c_str()), 0);
  EXPECT_EQ(reader.bz, codec.bz);
  EXPECT_EQ(reader.hjje, codec.hjje);
}

TEST(RecordWriter, AmountsAreWrittenOnlyWhenTheFieldHoldsTheirValue) {
  const struct {
    const char* name;
    const char* amount;
    int decimals, width;
    const char* want;  // null when refused
  } kCases[] = {
      {"empty", "", 2, 12, "000000000000"},
      {"signed", "-12.34", 2, 12, "0000000004d2"},
      {"fraction cut", "1.239", 2, 12, "00000000007b"},
      {"widest of 12", "2814749767106.55", 2, 12, "ffffffffffff"},
      {"one above", "2814749767106.56", 2, 12, nullptr},
      {"quantity of 64 bits", "92233720368547.75807", 5, 16, "7fffffffffffffff"},
      {"quantity beyond 64 bits", "1000000000000000", 5, 16, nullptr},
      {"second sign, 16 characters", "--5", 5, 16, nullptr},
      {"second sign of a zero", "--0", 2, 12, "000000000000"},
      {"not a number reads as zero", "abc", 2, 12, "000000000000"},
  };
  // Digits beyond the wanted decimals are cut and not rounded: 1.239 becomes 123, or 0x7b. The
  // value must also fit a signed 64-bit integer: with 5 decimals, 1000000000000000 becomes 10^20
  // and is refused. The "--5" case uses 16 digits because a negative 64-bit value would fill
  // exactly that width, so a check of the width alone could not catch it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string out;
    RecordWriter writer(out);
    writer.Amount(c.amount, c.decimals, c.width);
    if (c.want) {
      EXPECT_EQ(writer.Error(), 0);
      EXPECT_EQ(out, c.want);
    } else {
      EXPECT_EQ(writer.Error(), kMxRecordFieldRefused);
      EXPECT_EQ(out, "");
    }
  }
}

TEST(RecordWriter, CountsAndBytesOutsideTheirFieldsAreRefusedWithTheGivenCode) {
  const struct {
    const char* name;
    bool isCount;
    int64_t value;
    const char* want;  // null when refused
  } kCases[] = {
      {"count 0", true, 0, "0000"},         {"count 65535", true, 0xffff, "ffff"},
      {"count 65536", true, 0x10000, nullptr}, {"count -1", true, -1, nullptr},
      {"byte 255", false, 0xff, "ff"},      {"byte 256", false, 0x100, nullptr},
      {"byte -1", false, -1, nullptr},      {"byte 2", false, 2, "02"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string out;
    RecordWriter writer(out);
    // Count writes four hex digits and Byte two, so their upper limits are 65535 and 255. The
    // caller passes the code to report, which lets each list of items have its own message.
    if (c.isCount) {
      writer.Count(c.value, kMxQtxmIndex);
    } else {
      writer.Byte(c.value, kMxFyxmIndex);
    }
    if (c.want) {
      EXPECT_EQ(writer.Error(), 0);
      EXPECT_EQ(out, c.want);
    } else {
      EXPECT_EQ(writer.Error(), c.isCount ? kMxQtxmIndex : kMxFyxmIndex);
      EXPECT_EQ(out, "");
      // The error is sticky: later writes do nothing, so a builder can chain its calls and look at
      // Error once at the end.
      writer.Raw("more");
      EXPECT_EQ(out, "");  // nothing follows a refusal
    }
  }
}

// ---------------------------------------------------------------- accessors

TEST(MxFunction, AFreshCodecAndItsSetters) {
  ProbeCodec codec;
  EXPECT_EQ(codec.fplxdm, "999");
  EXPECT_EQ(codec.ErrorCode, 0);
  EXPECT_TRUE(codec.ErrorMsg.empty());
  EXPECT_FALSE(codec.IsRefinedOil);
  EXPECT_FALSE(codec.IsBlankVoid);
  EXPECT_EQ(codec.CodeDigits + codec.NumberDigits + codec.Xh + codec.RecordLength, 0);

  codec.SetKprqKpsj("20261226", "1011");
  EXPECT_EQ(codec.kprq, "20261226");
  // ssyf is the first six characters of the date, year and month; a shorter date is taken whole.
  EXPECT_EQ(codec.ssyf, "202612");
  EXPECT_EQ(codec.kpsj, "1011");
  codec.SetKprqKpsj("2026", "");
  EXPECT_EQ(codec.ssyf, "2026");  // taken as given, without checks
  codec.SetSwjg("name", "code");
  EXPECT_EQ(codec.swjgmc, "name");
  EXPECT_EQ(codec.swjgdm, "code");
}

// ---------------------------------------------------------------- void checks and void data

class BlankoutTest : public ::testing::Test {
 protected:
  ProbeCodec codec;
  // A state that passes all checks, so that each case changes only what it is about. The issue
  // date and the void date lie in the same month, and the issue date is after the declaration.
  void SetUp() override {
    codec.hjje = "100.00";
    codec.zfrq = "20261215";
    codec.kprq = "20261210";
    codec.kpsj = "101112";
    codec.ykfsje = "0.00";
    codec.LastDeclareTime = "20261201120000";
  }
};

TEST_F(BlankoutTest, TheFirstFailingCheckWins) {
  const struct {
    const char* name;
    const char* amount;
    const char* declareDate;
    void (*change)(ProbeCodec&);
    int64_t want;
  } kCases[] = {
      {"all pass", "100", "20261201", [](ProbeCodec&) {}, 0},
      {"amount differs, before any date", "100.01", "20261201",
       [](ProbeCodec& c) { c.zfrq = "bad"; }, kMxVoidAmount},
      {"void date of 7, issue date wrong too", "100", "20261201",
       [](ProbeCodec& c) { c.zfrq = "2026121"; c.kprq = ""; }, kMxVoidDate},
      {"issue date of 9", "100", "20261201", [](ProbeCodec& c) { c.kprq = "202612100"; },
       kMxIssueDate},
      {"other month", "100", "20261201", [](ProbeCodec& c) { c.zfrq = "20270101"; },
       kMxVoidCrossMonth},
      {"credited -0.00 is zero", "100", "20261201", [](ProbeCodec& c) { c.ykfsje = "-0.00"; }, 0},
      {"credited 0.01", "100", "20261201", [](ProbeCodec& c) { c.ykfsje = "0.01"; },
       kMxVoidRedIssued},
      {"issued before the declaration day", "100", "20261211", [](ProbeCodec&) {},
       kMxVoidDeclared},
      {"issued at the declaration second", "100", "20261210",
       [](ProbeCodec& c) { c.LastDeclareTime = "20261210101112"; }, 0},
      {"one second before the declaration", "100", "20261210",
       [](ProbeCodec& c) { c.LastDeclareTime = "20261210101113"; }, kMxVoidDeclared},
      {"declaration day, time missing", "100", "20261210",
       [](ProbeCodec& c) { c.LastDeclareTime = "2026"; }, 0},
      {"later day, earlier time", "100", "20261209",
       [](ProbeCodec& c) { c.LastDeclareTime = "20261209235959"; c.kpsj = "000000"; }, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The loop shares one codec, so the state is restored by hand before each change. Otherwise a
    // bad date from one case would decide the following ones.
    SetUp();
    c.change(codec);
    // The checks run in the order amount, void date, issue date, month, credited amount,
    // declaration, and the first failure is reported. Amounts compare by value: "100" equals
    // "100.00". The time is compared only if the issue day is the declaration day; with kpsj
    // 101112, a declaration at 101112 passes and one at 101113 fails.
    EXPECT_EQ(codec.CheckBlankout(c.amount, c.declareDate), c.want);
    EXPECT_EQ(codec.ErrorCode, c.want);
    EXPECT_EQ(codec.ErrorMsg, c.want ? MxMessageText(c.want) : "");
  }
}

TEST_F(BlankoutTest, TheCreditedAmountIsLeftTrimmed) {
  codec.ykfsje = "  0.00 ";
  EXPECT_EQ(codec.CheckBlankout("100", "20261201"), 0);
  // The check changes the codec: the trimmed text stays in ykfsje afterwards.
  EXPECT_EQ(codec.ykfsje, "0.00");
}

TEST_F(BlankoutTest, VoidDataCarriesTheAmountByInvoiceType) {
  codec.zfr = "张三";
  codec.jshj = "113.00";
  codec.fpdm = "044031900111";
  codec.fphm = "12345678";
  // The name takes 20 bytes: four for the two characters in GBK and 16 spaces, written as 40 hex
  // characters.
  const std::string zfr = "d5c5c8fd" "20202020202020202020202020202020";
  const struct {
    const char* name;
    const char* fplxdm;
    bool blank;
    const char* amount;
  } kCases[] = {
      {"issued invoice: hjje", "004", false, "000000002710"},
      {"motor vehicle: jshj", "005", false, "000000002c24"},
      {"blank paper: zero", "004", true, "000000000000"},
      {"blank paper of 005: zero", "005", true, "000000000000"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    codec.fplxdm = c.fplxdm;
    codec.IsBlankVoid = c.blank;
    std::string out = "stale";
    EXPECT_EQ(codec.BuildBlankoutData(out), 0);
    // The fields stand without separators: date (8), amount (12), name (40), code and number.
    // 0x2710 is 10000 and 0x2c24 is 11300 hundredths, which tells hjje from jshj. For a blank
    // paper the amount is zero whatever the type.
    EXPECT_EQ(out, std::string("20261215") + c.amount + zfr + "044031900111" "12345678");
  }
  // The last case left type 005 and the blank flag set; both would change the amount looked at
  // here.
  codec.fplxdm = "004";
  codec.IsBlankVoid = false;
  codec.hjje = "-100.00";  // a red invoice's amount goes unsigned
  std::string out;
  codec.BuildBlankoutData(out);
  EXPECT_EQ(out.substr(8, 12), "000000002710");
}

// ---------------------------------------------------------------- per-rate totals

TEST(TaxRateTotals, RatesKeyAsPercentAndKindsFillTheirPairs) {
  ProbeCodec codec;
  // The key is the rate's value as a percentage, so "0.13", "0.130" and ".13" share one entry.
  // Kinds 0, 1, 3 and 4 add to the positive, negative, voided positive and voided negative pair.
  codec.AddTaxRateTotal("0.13", "100", "13", 0);
  codec.AddTaxRateTotal("0.130", "50.5", "6.5", 1);
  codec.AddTaxRateTotal("0.015", "10", "0.15", 3);
  codec.AddTaxRateTotal("0", "7", "0", 4);
  codec.AddTaxRateTotal("0.06", "1", "1", 2);  // creates its rate, adds nothing
  codec.AddTaxRateTotal(".13", "1", "0.13", 3);
  // Kind 5 matches no pair, so none of the amounts checked for 13% may contain its 1.
  codec.AddTaxRateTotal("0.13", "1", "1", 5);

  // Seven calls leave four entries, in order of first appearance: 13%, 1.5%, 0% and 6%. The
  // indexes below rely on this order.
  ASSERT_EQ(codec.TaxRateTotals.size(), 4u);
  const TaxRateTotal& t13 = codec.TaxRateTotals[0];
  EXPECT_EQ(t13.RateText, "13%");
  EXPECT_DOUBLE_EQ(t13.PositiveAmount, 100);
  EXPECT_DOUBLE_EQ(t13.PositiveTax, 13);
  EXPECT_DOUBLE_EQ(t13.NegativeAmount, 50.5);
  EXPECT_DOUBLE_EQ(t13.NegativeTax, 6.5);
  EXPECT_DOUBLE_EQ(t13.VoidedPositiveAmount, 1);
  EXPECT_DOUBLE_EQ(t13.VoidedPositiveTax, 0.13);
  EXPECT_DOUBLE_EQ(t13.VoidedNegativeAmount, 0);

  EXPECT_EQ(codec.TaxRateTotals[1].RateText, "1.5%");
  EXPECT_DOUBLE_EQ(codec.TaxRateTotals[1].VoidedPositiveAmount, 10);
  EXPECT_EQ(codec.TaxRateTotals[2].RateText, "0%");
  EXPECT_DOUBLE_EQ(codec.TaxRateTotals[2].VoidedNegativeAmount, 7);
  const TaxRateTotal& t6 = codec.TaxRateTotals[3];
  EXPECT_EQ(t6.RateText, "6%");
  EXPECT_EQ(t6.PositiveAmount + t6.PositiveTax + t6.NegativeAmount + t6.NegativeTax +
                t6.VoidedPositiveAmount + t6.VoidedPositiveTax + t6.VoidedNegativeAmount +
                t6.VoidedNegativeTax,
            0);
}

// ---------------------------------------------------------------- refined oil

TEST(RefinedOil, TonnesBecomeLitresByTheGoodsCodeFactor) {
  const struct {
    const char* name;
    const char* code;
    const char* quantity;
    const char* want;
  } kCases[] = {
      {"ninth 1", "107010101", "2", "2776"},
      {"ninth 1, 1.5 t", "1070101011000000000", "1.5", "2082"},
      {"ninth 2, eleventh 1", "10701010201", "1", "1246"},
      {"ninth 2, eleventh 2", "10701010202", "1", "1176"},
      {"ninth 2, eleventh 3", "10701010203", "1", "0"},
      {"ninth 2, ten characters", "1070101020", "1", "0"},
      {"ninth 3", "107010103", "1", "1176"},
      {"ninth 4", "107010104", "1", "1015"},
      {"ninth 5", "107010105", "1", "1385"},
      {"ninth 6", "107010106", "1", "1282"},
      {"ninth 7", "107010107", "0.001", "1.126"},
      {"ninth 8", "107010108", "2", "0"},
      {"five characters", "10701", "2", "0"},
      {"empty code", "", "2", "0"},
      {"negative tonnes", "107010101", "-2", "-2776"},
      {"no factor, not a number", "10701", "abc", "0"},
  };
  for (const auto& c : kCases) {
    // The ninth character of the code picks the litres per tonne; for 1 the factor is 1388, so 1.5
    // t gives 2082. For 2 the eleventh character decides as well, and a code too short to have one
    // counts as without factor. Without a factor the result is "0" and a success even when the
    // quantity is no number.
    SCOPED_TRACE(c.name);
    std::string out = "stale";
    EXPECT_EQ(ConvertOilQuantity(c.code, c.quantity, out), 0);
    EXPECT_EQ(out, c.want);
  }
}

TEST(RefinedOil, AQuantityThatIsNoNumberIsRefused) {
  for (const char* quantity : {"abc", "", "1,5", "1e3"}) {
    SCOPED_TRACE(quantity);
    std::string out;
    EXPECT_EQ(ConvertOilQuantity("107010101", quantity, out), kMxOilQuantity);
    // A refusal still sets the output to "0", so the return code is the only way to tell it from a
    // code without a factor.
    EXPECT_EQ(out, "0");
  }
  std::string out;
  EXPECT_EQ(ConvertOilQuantity("107010101", std::string(95, '9'), out), kMxOilQuantity);
}

TEST(RefinedOil, TotalsSumExactlyPerGoodsCodeInOrderOfFirstAppearance) {
  ProbeCodec codec;
  EXPECT_EQ(codec.AddOilTotal("1070101010000000000", "2776"), 0);
  EXPECT_EQ(codec.AddOilTotal("1070101030000000000", "0.10"), 0);
  // 0.1 and 0.2 have no exact binary form, and their sum as doubles is not 0.3. The expected
  // 2776.3 therefore holds only with decimal arithmetic.
  EXPECT_EQ(codec.AddOilTotal("1070101010000000000", "0.1"), 0);
  EXPECT_EQ(codec.AddOilTotal("1070101010000000000", "0.2"), 0);
  ASSERT_EQ(codec.OilTotals.size(), 2u);
  EXPECT_EQ(codec.OilTotals[0].first, "1070101010000000000");
  EXPECT_EQ(codec.OilTotals[0].second, "2776.3");  // no binary rounding
  EXPECT_EQ(codec.OilTotals[1].second, "0.10");    // a first quantity is kept as written

  EXPECT_EQ(codec.AddOilTotal("1070101010000000000", "x"), kMxOilQuantity);
  EXPECT_EQ(codec.ErrorMsg, MxMessageText(kMxOilQuantity));
  // A bad quantity for a goods code not seen before must not leave an empty entry behind, hence
  // the size check that follows.
  EXPECT_EQ(codec.AddOilTotal("1070101050000000000", ""), kMxOilQuantity);
  EXPECT_EQ(codec.OilTotals.size(), 2u);
  EXPECT_EQ(codec.OilTotals[0].second, "2776.3");
}

// ---------------------------------------------------------------- extraction code

TEST(ExtractionCode, AlternatesLettersAToIAndDigits0To8) {
  std::set<char> seen;
  // 300 codes hold 1200 letters and 1200 digits. With even draws, the chance that a given symbol
  // is missing is (8/9)^1200, about 10^-61, so the check for all 18 does not fail by chance.
  for (int round = 0; round < 300; ++round) {
    std::string code = "stale";
    ASSERT_TRUE(MakeRandomCode(code));
    ASSERT_EQ(code.size(), 8u);
    for (size_t i = 0; i < code.size(); ++i) {
      SCOPED_TRACE(code);
      // Even positions hold letters and odd ones digits, nine possible values each.
      if (i % 2 == 0) {
        ASSERT_TRUE(code[i] >= 'A' && code[i] <= 'I');
      } else {
        ASSERT_TRUE(code[i] >= '0' && code[i] <= '8');
      }
      seen.insert(code[i]);
    }
  }
  EXPECT_EQ(seen.size(), 18u);  // every letter and digit turns up
}

}  // namespace
}  // namespace zv
