// Issued invoices: issuing, voiding, signing, the queries over the store, statistics, uploads.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "emu_engine.h"
#include "emu_text.h"

namespace zvemu {

namespace {

constexpr uint16_t kIllegalCommand = 0x2000;
constexpr uint16_t kBadParameter = 0x2400;
constexpr uint16_t kBadLength = 0x2401;
constexpr uint16_t kBadDate = 0x2403;
constexpr uint16_t kMismatch = 0x2404;
constexpr uint16_t kBadSignatureLength = 0x2407;
constexpr uint16_t kVoidAmount = 0x2408;
constexpr uint16_t kSectionUploaded = 0x240A;
constexpr uint16_t kNotYetOpen = 0xC003;
constexpr uint16_t kOverSingleLimit = 0xD101;
constexpr uint16_t kStockUsedUp = 0xD103;
constexpr uint16_t kAlreadyVoided = 0xD104;
constexpr uint16_t kNotFound = 0xD106;
constexpr uint16_t kDateWrong = 0xD107;
constexpr uint16_t kBadNumber = 0xD108;
constexpr uint16_t kPeriodOver = 0xD109;
constexpr uint16_t kNoOriginal = 0xD112;
constexpr uint16_t kDeclared = 0xD11C;
constexpr uint16_t kRedOverBlue = 0xD136;
constexpr uint16_t kBlueVoided = 0xD138;

// Fixed positions of the stored record (header common to every invoice type).
constexpr size_t kStatusAt = 4, kLengthAt = 6, kKprqAt = 14, kAmountAt = 22, kTaxAt = 34;
constexpr size_t kKpsjAt = 192, kZfrqAt = 198, kZfsjAt = 206, kZfrAt = 212;
constexpr size_t kSksbbhAt = 258, kYkfsjeAt = 270, kQmzLengthAt = 282, kFpdmAt = 290;
constexpr size_t kFphmAt = kFpdmAt + kCodeDigits, kYfpdmAt = kFphmAt + kNumberDigits;
constexpr size_t kYfphmAt = kYfpdmAt + kCodeDigits, kHeaderEnd = kYfphmAt + kNumberDigits;
constexpr uint64_t kUploadedBit = 0x80;

enum Kind { kPositive = 0, kNegative = 1, kBlankVoided = 2, kPositiveVoided = 3, kNegativeVoided = 4 };

unsigned KindOf(const std::string& r) { return static_cast<unsigned>(HexValue(r, kStatusAt, 2) & 0x7F); }
bool Uploaded(const std::string& r) { return (HexValue(r, kStatusAt, 2) & kUploadedBit) != 0; }
std::string KeyOf(const std::string& r) { return Cut(r, kFpdmAt, kCodeDigits + kNumberDigits); }
// The same key without a copy, for sorting many records.
std::string_view KeyView(const std::string& r) {
  return r.size() <= kFpdmAt ? std::string_view() : std::string_view(r).substr(kFpdmAt, kCodeDigits + kNumberDigits);
}
std::string KprqOf(const std::string& r) { return Cut(r, kKprqAt, 8); }

void Put(std::string& text, size_t pos, const std::string& value) {
  if (pos + value.size() <= text.size()) text.replace(pos, value.size(), value);
}

void SetStatus(std::string& r, unsigned kind, bool uploaded) {
  Put(r, kStatusAt, Hex(kind | (uploaded ? kUploadedBit : 0), 2));
}

uint64_t NumberOf(const std::string& fphm) {
  return fphm.empty() || !IsDigitText(fphm) ? ~0ULL : std::stoull(fphm);
}

std::string NumberText(uint64_t number) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%0*llu", static_cast<int>(kNumberDigits),
                static_cast<unsigned long long>(number));
  return digits;
}

// The invoice's amount and tax: motor-vehicle records hold the total at 22 and the amount at 34.
void AmountAndTax(int type, const std::string& r, uint64_t* amount, uint64_t* tax) {
  uint64_t first = HexValue(r, kAmountAt, 12), second = HexValue(r, kTaxAt, 12);
  if (type == 5) {
    *amount = second;
    *tax = first >= second ? first - second : 0;
  } else {
    *amount = first;
    *tax = second;
  }
}

bool IsBase64(const std::string& text) {
  for (char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
          c == '/' || c == '='))
      return false;
  return !text.empty() && text.size() % 4 == 0 && text.size() <= 0xFFFF;
}

std::string PreviousMonth(const std::string& date) {
  int year = std::stoi(date.substr(0, 4)), month = std::stoi(date.substr(4, 2)) - 1;
  if (month == 0) {
    month = 12;
    --year;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d", year, month);
  return text;
}

std::string IndexKey(int type, const std::string& key) { return std::to_string(type) + ':' + key; }

}  // namespace

// The first record of a key wins, as a scan in storage order would find it.
void Engine::IndexRecords() {
  record_index_.clear();
  for (size_t i = 0; i < state_.records.size(); ++i)
    record_index_.emplace(IndexKey(state_.records[i].type, KeyOf(state_.records[i].text)), i);
}

void Engine::StoreRecord(const std::string& text) {
  record_index_.emplace(IndexKey(selected_, KeyOf(text)), state_.records.size());
  state_.records.push_back(InvoiceRecord{selected_, text, text.size()});
}

InvoiceRecord* Engine::FindRecord(int type, const std::string& key) {
  const auto found = record_index_.find(IndexKey(type, key));
  return found == record_index_.end() ? nullptr : &state_.records[found->second];
}

bool Engine::InSection(const std::string& fpdm, const std::string& fphm) {
  uint64_t number = NumberOf(fphm);
  for (const auto& section : Selected().sections) {
    uint64_t first = NumberOf(section.qshm);
    if (section.fpdm == fpdm && number >= first && number < first + section.fpfs) return true;
  }
  return false;
}

bool Engine::StockLeft() {
  for (const auto& section : Selected().sections)
    if (UseOf(section).used < section.fpfs) return true;
  return false;
}

int Engine::CheckNumberFree(const std::string& fpdm, const std::string& fphm) {
  if (FindRecord(selected_, fpdm + fphm)) return Refuse(kBadNumber);
  if (InSection(fpdm, fphm)) return 0;
  return Refuse(StockLeft() ? kBadNumber : kStockUsedUp);
}

int Engine::CheckInvoicingPeriod() {
  const std::string& item17 = Selected().item17;
  if (state_.clock < Cut(item17, 8, 14)) return Refuse(kNotYetOpen);
  if (state_.clock > Cut(item17, 22, 14)) return Refuse(kPeriodOver);
  return 0;
}

// A negative invoice reverses a positive one of this device, up to its amount.
int Engine::CheckNegative(const std::string& stored) {
  InvoiceRecord* original = FindRecord(selected_, Cut(stored, kYfpdmAt, kCodeDigits + kNumberDigits));
  if (!original) return Refuse(kNoOriginal);
  unsigned kind = KindOf(original->text);
  if (kind == kPositiveVoided) return Refuse(kBlueVoided);
  if (kind != kPositive) return Refuse(kNoOriginal);
  uint64_t reversed = HexValue(original->text, kYkfsjeAt, 12) + HexValue(stored, kAmountAt, 12);
  if (reversed > HexValue(original->text, kAmountAt, 12)) return Refuse(kRedOverBlue);
  return 0;
}

// The reversed amount of the original invoice (ykfsje) follows its negative invoices.
void Engine::AdjustOriginal(const std::string& negative_record, bool add) {
  InvoiceRecord* original =
      FindRecord(selected_, Cut(negative_record, kYfpdmAt, kCodeDigits + kNumberDigits));
  if (!original) return;
  uint64_t reversed = HexValue(original->text, kYkfsjeAt, 12);
  uint64_t amount = HexValue(negative_record, kAmountAt, 12);
  reversed = add ? reversed + amount : (reversed > amount ? reversed - amount : 0);
  Put(original->text, kYkfsjeAt, Hex(reversed, 12));
}

// What the device appends to the stored record: the tax control code, with a filler byte in
// front for roll and used-car invoices.
std::string Engine::Trailer(const std::string& stored) const {
  std::string seed = stored + state_.clock + state_.sksbbh;
  switch (selected_) {
    case 25: case 6: return "00" + DigitsFrom(seed, 20);
    case 5: return DigitsFrom(seed, 190);
    default: return DigitsFrom(seed, 112);
  }
}

// The device's own checks of an invoice before it stores it.
int Engine::CheckIssuable(const std::string& stored, bool negative) {
  if (int r = CheckInvoicingPeriod()) return r;
  if (Cut(stored, kSksbbhAt, 12) != state_.sksbbh) return Refuse(kMismatch);
  if (!IsDateText(KprqOf(stored))) return Refuse(kBadDate);
  if (int r = CheckNumberFree(Cut(stored, kFpdmAt, kCodeDigits), Cut(stored, kFphmAt, kNumberDigits)))
    return r;
  if (negative) return CheckNegative(stored);
  uint64_t amount = 0, tax = 0, limit = HexValue(Selected().item18, 10, 12);
  AmountAndTax(selected_, stored, &amount, &tax);
  return limit > 0 && amount > limit ? Refuse(kOverSingleLimit) : 0;
}

// framed: the body length ("%08x"), the record from position 14 on, 8 more characters. The
// answer is the tax control code as stored, then fpdm, fphm, kprq and kpsj.
int Engine::MakeoutInvo(bool negative, const std::string& framed, std::string* out) {
  if (int r = RequireType()) return r;
  if (framed.size() < 16 || !IsHexText(framed)) return Refuse(kBadLength);
  uint64_t length = HexValue(framed, 0, 8);
  if (framed.size() != 16 + 2 * length || 14 + 2 * length < kHeaderEnd) return Refuse(kBadLength);
  std::string stored = "0000" + Hex(negative ? kNegative : kPositive, 2) + Hex(length, 8) +
                       framed.substr(8, 2 * length);
  if (int r = CheckIssuable(stored, negative)) return r;
  if (negative) AdjustOriginal(stored, true);
  std::string trailer = Trailer(stored);
  stored += trailer;
  Put(stored, kLengthAt, Hex((stored.size() - 14) / 2, 8));
  StoreRecord(stored);
  *out = trailer + KeyOf(stored) + KprqOf(stored) + Cut(stored, kKpsjAt, 6);
  Changed();
  return 0;
}

std::string Engine::BlankPaperRecord(const std::string& zfrq, const std::string& zfr_hex,
                                     const std::string& fpdm, const std::string& fphm) const {
  std::string body = zfrq + std::string(24, '0') + NameHex(HexName(Cut(state_.item1, 60, 24)), 12) +
                     std::string(120, '0') + Hex(kBlankVoided, 2) + state_.clock.substr(8, 6) +
                     zfrq + state_.clock.substr(8, 6) + zfr_hex + "00" + "0001" + state_.sksbbh +
                     std::string(12, '0') + "0000" + "0000" + fpdm + fphm;
  return "0000" + Hex(kBlankVoided, 2) + Hex(body.size() / 2, 8) + body;
}

int Engine::VoidIssued(InvoiceRecord& record, uint64_t amount, const std::string& zfrq,
                       const std::string& zfr_hex) {
  std::string& r = record.text;
  unsigned kind = KindOf(r);
  if (kind != kPositive && kind != kNegative) return Refuse(kAlreadyVoided);
  if (!state_.declare[0].empty() && KprqOf(r) < state_.declare[0]) return Refuse(kDeclared);
  if (HexValue(r, kAmountAt, 12) != amount) return Refuse(kVoidAmount);
  if (kind == kNegative) AdjustOriginal(r, false);
  // A voided invoice is reported again, so it counts as not uploaded.
  SetStatus(r, kind == kPositive ? kPositiveVoided : kNegativeVoided, false);
  Put(r, kZfrqAt, zfrq);
  Put(r, kZfsjAt, state_.clock.substr(8, 6));
  Put(r, kZfrAt, zfr_hex);
  return 0;
}

// Void data: zfrq (8), amount (12 hex), zfr (40 hex), fpdm, fphm.
int Engine::BlankoutInvo(const std::string& data) {
  if (int r = RequireType()) return r;
  if (data.size() != 60 + kCodeDigits + kNumberDigits || !IsHexText(data)) return Refuse(kBadLength);
  std::string zfrq = data.substr(0, 8), zfr_hex = data.substr(20, 40);
  std::string fpdm = data.substr(60, kCodeDigits), fphm = data.substr(60 + kCodeDigits);
  uint64_t amount = HexValue(data, 8, 12);
  if (!IsDateText(zfrq)) return Refuse(kBadDate);
  if (InvoiceRecord* record = FindRecord(selected_, fpdm + fphm)) {
    if (int r = VoidIssued(*record, amount, zfrq, zfr_hex)) return r;
  } else {
    if (amount != 0) return Refuse(kNotFound);
    if (int r = CheckNumberFree(fpdm, fphm)) return r;
    std::string blank = BlankPaperRecord(zfrq, zfr_hex, fpdm, fphm);
    StoreRecord(blank);
  }
  Changed();
  return 0;
}

// Sign data: fpdm, fphm, kprq, then the signature (base64); it replaces an earlier one.
int Engine::SignInvo(unsigned kind, const std::string& data) {
  if (int r = RequireType()) return r;
  if (kind != 1) return Refuse(kBadParameter);
  size_t head = kCodeDigits + kNumberDigits + 8;
  if (data.size() <= head) return Refuse(kBadLength);
  InvoiceRecord* record = FindRecord(selected_, data.substr(0, kCodeDigits + kNumberDigits));
  if (!record || KindOf(record->text) == kBlankVoided) return Refuse(kNotFound);
  if (KprqOf(record->text) != data.substr(kCodeDigits + kNumberDigits, 8)) return Refuse(kDateWrong);
  if (Uploaded(record->text)) return Refuse(kSectionUploaded);
  std::string signature = data.substr(head);
  if (!IsBase64(signature)) return Refuse(kBadSignatureLength);
  std::string& r = record->text;
  r = r.substr(0, record->base_length) + signature;
  Put(r, kQmzLengthAt, Hex(signature.size(), 4));
  Put(r, kLengthAt, Hex((r.size() - 14) / 2, 8));
  Changed();
  return 0;
}

// Mode 0: fpdm, first number, count ("%08x"); the records in that range, by number.
std::string Engine::RangeQuery(const std::string& condition, int* result) {
  if (condition.size() != kCodeDigits + kNumberDigits + 8 || !IsHexText(condition)) {
    *result = Refuse(kBadLength);
    return std::string();
  }
  std::string fpdm = condition.substr(0, kCodeDigits);
  uint64_t first = NumberOf(condition.substr(kCodeDigits, kNumberDigits));
  uint64_t count = HexValue(condition, kCodeDigits + kNumberDigits, 8);
  std::vector<const InvoiceRecord*> found;
  for (const auto& record : state_.records) {
    uint64_t number = NumberOf(Cut(record.text, kFphmAt, kNumberDigits));
    if (record.type == selected_ && Cut(record.text, kFpdmAt, kCodeDigits) == fpdm &&
        number >= first && number - first < count)
      found.push_back(&record);
  }
  const auto byKey = [](const InvoiceRecord* a, const InvoiceRecord* b) {
    return KeyView(a->text) < KeyView(b->text);
  };
  // Issued one after another, the records mostly stand in key order already.
  if (!std::is_sorted(found.begin(), found.end(), byKey)) std::stable_sort(found.begin(), found.end(), byKey);
  size_t size = 0;
  for (const auto* record : found) size += record->text.size();
  std::string text;
  text.reserve(size);
  for (const auto* record : found) text += record->text;
  return text;
}

// Mode 1: first and last issue date (yyyymmdd each); the records issued then, in issue order.
std::string Engine::DateQuery(const std::string& condition, int* result) {
  if (condition.size() != 16 || !IsDigitText(condition)) {
    *result = Refuse(kBadLength);
    return std::string();
  }
  std::string from = condition.substr(0, 8), to = condition.substr(8);
  std::string text;
  for (const auto& record : state_.records) {
    std::string kprq = KprqOf(record.text);
    if (record.type == selected_ && kprq >= from && kprq <= to) text += record.text;
  }
  return text;
}

// Mode 16: the status byte of one invoice; 0x10 a number of this device's stock not yet used,
// 0x11 a number outside its stock under a code it holds, 0x12 a code it does not hold.
std::string Engine::StatusQuery(const std::string& condition, int* result) {
  if (condition.size() != kCodeDigits + kNumberDigits || !IsDigitText(condition)) {
    *result = Refuse(kBadLength);
    return std::string();
  }
  if (const InvoiceRecord* record = FindRecord(selected_, condition))
    return Cut(record->text, kStatusAt, 2);
  std::string fpdm = condition.substr(0, kCodeDigits);
  if (InSection(fpdm, condition.substr(kCodeDigits))) return "10";
  for (const auto& section : Selected().sections)
    if (section.fpdm == fpdm) return "11";
  return "12";
}

// Mode 0x21: up to n records not yet uploaded (n 0: all), then the batch trailer that the
// upload confirmation names.
std::string Engine::UploadQuery(const std::string& condition, int* result) {
  if (condition.size() != 8 || !IsHexText(condition)) {
    *result = Refuse(kBadLength);
    return std::string();
  }
  uint64_t limit = HexValue(condition, 0, 8);
  UploadBatch batch;
  batch.type = selected_;
  std::string text;
  for (const auto& record : state_.records) {
    if (record.type != selected_ || Uploaded(record.text)) continue;
    if (limit != 0 && batch.keys.size() >= limit) break;
    batch.keys.push_back(KeyOf(record.text));
    text += record.text;
  }
  std::string none(kCodeDigits + kNumberDigits, '0');
  batch.serial = state_.next_batch_serial++;
  text += (batch.keys.empty() ? none : batch.keys.front()) + (batch.keys.empty() ? none : batch.keys.back()) +
          Hex(batch.keys.size(), 8) + Hex(batch.serial, 8);
  state_.batch = batch;
  Changed();
  return text;
}

std::string Engine::CountQuery(bool uploaded) const {
  uint64_t count = 0;
  for (const auto& record : state_.records)
    if (record.type == selected_ && Uploaded(record.text) == uploaded) ++count;
  return Hex(count, 8);
}

// Modes 0x30-0x32: uploaded, not uploaded, all; a count, then fpdm, fphm and kprq of each.
std::string Engine::ListQuery(int which) const {
  std::string items;
  uint64_t count = 0;
  for (const auto& record : state_.records) {
    if (record.type != selected_) continue;
    if ((which == 0 && !Uploaded(record.text)) || (which == 1 && Uploaded(record.text))) continue;
    items += KeyOf(record.text) + KprqOf(record.text);
    ++count;
  }
  return Hex(count, 8) + items;
}

// Counts, amounts and taxes of the records issued in a period, by invoice kind.
struct KindTotals {
  uint64_t count[5] = {0, 0, 0, 0, 0}, amount[5] = {0, 0, 0, 0, 0}, tax[5] = {0, 0, 0, 0, 0};
  uint64_t used = 0, used_before = 0;
};

KindTotals Engine::TotalsOf(const std::string& from, const std::string& to) const {
  KindTotals totals;
  for (const auto& record : state_.records) {
    if (record.type != selected_) continue;
    std::string kprq = KprqOf(record.text);
    if (kprq < from) ++totals.used_before;
    if (kprq < from || kprq > to) continue;
    ++totals.used;
    unsigned kind = KindOf(record.text);
    if (kind > kNegativeVoided) continue;
    uint64_t amount = 0, tax = 0;
    AmountAndTax(selected_, record.text, &amount, &tax);
    ++totals.count[kind];
    totals.amount[kind] += amount;
    totals.tax[kind] += tax;
  }
  return totals;
}

// qsrq, jzrq, nine counts ("%08x") and eight amounts (12 hex digits of fen). Issued counts and
// totals include the invoices voided later.
std::string Engine::StatisticsRecord(const std::string& from, const std::string& to) const {
  uint64_t stock_before = 0, bought = 0;
  for (const auto& section : FindType(const_cast<DeviceState&>(state_), selected_)->sections) {
    if (section.lgrq < from) stock_before += section.fpfs;
    else if (section.lgrq <= to) bought += section.fpfs;
  }
  KindTotals t = TotalsOf(from, to);
  uint64_t opening = stock_before > t.used_before ? stock_before - t.used_before : 0;
  uint64_t closing = opening + bought > t.used ? opening + bought - t.used : 0;
  auto both = [](const uint64_t* values, int kind, int voided) { return values[kind] + values[voided]; };
  return from + to + Hex(opening, 8) + Hex(bought, 8) + Hex(0, 8) +
         Hex(both(t.count, kPositive, kPositiveVoided), 8) + Hex(t.count[kPositiveVoided], 8) +
         Hex(both(t.count, kNegative, kNegativeVoided), 8) + Hex(t.count[kNegativeVoided], 8) +
         Hex(t.count[kBlankVoided], 8) + Hex(closing, 8) +
         Hex(both(t.amount, kPositive, kPositiveVoided), 12) + Hex(both(t.tax, kPositive, kPositiveVoided), 12) +
         Hex(t.amount[kPositiveVoided], 12) + Hex(t.tax[kPositiveVoided], 12) +
         Hex(both(t.amount, kNegative, kNegativeVoided), 12) + Hex(both(t.tax, kNegative, kNegativeVoided), 12) +
         Hex(t.amount[kNegativeVoided], 12) + Hex(t.tax[kNegativeVoided], 12);
}

// Mode 64: the current month up to the device date; mode 65: the month before.
std::string Engine::Statistics(bool current) const {
  std::string date = state_.clock.substr(0, 8);
  if (current) return Hex(1, 4) + StatisticsRecord(date.substr(0, 6) + "01", date);
  std::string month = PreviousMonth(date);
  int days = DaysInMonth(std::stoi(month.substr(0, 4)), std::stoi(month.substr(4, 2)));
  return Hex(1, 4) + StatisticsRecord(month + "01", month + std::to_string(days));
}

int Engine::QueryInvo(int mode, const std::string& condition, std::string* out) {
  if (int r = RequireType()) return r;
  int result = 0;
  switch (mode) {
    case 0: *out = RangeQuery(condition, &result); break;
    case 1: *out = DateQuery(condition, &result); break;
    case 16: *out = StatusQuery(condition, &result); break;
    case 0x21: *out = UploadQuery(condition, &result); break;
    case 51: *out = CountQuery(false); break;
    case 52: *out = CountQuery(true); break;
    case 0x30: case 0x31: case 0x32: *out = ListQuery(mode - 0x30); break;
    case 64: *out = Statistics(true); break;
    case 65: *out = Statistics(false); break;
    default: return Refuse(kIllegalCommand);
  }
  return result;
}

// The summary of the current month with an 8-character check value at its end.
int Engine::QuerySummary(std::string* out) {
  if (int r = RequireType()) return r;
  std::string date = state_.clock.substr(0, 8);
  std::string summary = Hex(selected_, 2) + StatisticsRecord(date.substr(0, 6) + "01", date);
  *out = summary + Hex(Fnv64(summary) & 0xFFFFFFFFULL, 8);
  return 0;
}

// scqrbw: the trailer of the last not-uploaded query. Accepted, its records count as uploaded.
int Engine::UpdateUploadInfo(bool accepted, const std::string& scqrbw) {
  if (int r = RequireType()) return r;
  size_t pair = kCodeDigits + kNumberDigits;
  if (scqrbw.size() != 2 * pair + 16 || !IsHexText(scqrbw)) return Refuse(kBadLength);
  const UploadBatch& batch = state_.batch;
  std::string none(pair, '0');
  bool same = batch.serial != 0 && batch.type == selected_ &&
              HexValue(scqrbw, 2 * pair + 8, 8) == batch.serial &&
              HexValue(scqrbw, 2 * pair, 8) == batch.keys.size() &&
              scqrbw.compare(0, pair, batch.keys.empty() ? none : batch.keys.front()) == 0 &&
              scqrbw.compare(pair, pair, batch.keys.empty() ? none : batch.keys.back()) == 0;
  if (!same) return Refuse(kMismatch);
  if (accepted)
    for (const auto& key : batch.keys)
      if (InvoiceRecord* record = FindRecord(selected_, key))
        SetStatus(record->text, KindOf(record->text), true);
  state_.batch = UploadBatch();
  Changed();
  return 0;
}

Engine::SectionUse Engine::UseOf(const Section& section) const {
  std::set<uint64_t> taken;
  for (const auto& record : state_.records)
    if (record.type == selected_ && Cut(record.text, kFpdmAt, kCodeDigits) == section.fpdm)
      taken.insert(NumberOf(Cut(record.text, kFphmAt, kNumberDigits)));
  SectionUse use;
  uint64_t first = NumberOf(section.qshm), end = first + section.fpfs;
  for (uint64_t number : taken)
    if (number >= first && number < end) ++use.used;
  use.next = first;
  while (use.next < end && taken.count(use.next)) ++use.next;
  return use;
}

// fpdm, current number, lgrq, lgry (20 bytes), fpdm again, first number, count, remaining, and
// 40 characters the readers step over.
std::string Engine::SectionRecord(const Section& section) const {
  SectionUse use = UseOf(section);
  return section.fpdm + NumberText(use.next) + Cut(section.lgrq + "00000000", 0, 8) +
         NameHex(section.lgry, 20) + section.fpdm + section.qshm + Hex(section.fpfs, 8) +
         Hex(section.fpfs - use.used, 8) + std::string(40, '0');
}

}  // namespace zvemu
