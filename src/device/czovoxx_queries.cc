// Invoice queries and statistics through ZV_QueryInvo. Its result texts belong to the device
// library and go back only through the library's own FreeMemory; they are read where they lie,
// however long (never copied into the 8192-byte IoBuffer), and released right after.
#include <cstring>

#include "device/czovoxx.h"
#include "device/device_api.h"
#include "device/record_text.h"
#include "device/writable_text.h"
#include "util/text/convert.h"
#include "util/text/crt.h"

namespace zv {

namespace {

using E = FieldEncoding;

constexpr int kModeInvoStatus = 16;
constexpr int kModeUnuploaded = 51;
constexpr int kModeStatisticsCurrent = 64;
constexpr int kModeStatisticsOther = 65;
// The uploaded bit of an invoice's status byte; the query's callers want the kind alone.
constexpr int kInvoKindMask = 0x7F;

// Statistics: a count of 4 characters, then records of 184.
constexpr size_t kStatisticsCountWidth = 4;
constexpr size_t kStatisticsRecord = 184;
const RecordField<InvoStatistics> kStatistics[] = {
    {0, 8, E::kText, &InvoStatistics::qsrq},         {8, 8, E::kText, &InvoStatistics::jzrq},
    {16, 8, E::kDec, &InvoStatistics::qckcfs},       {24, 8, E::kDec, &InvoStatistics::lgfpfs},
    {32, 8, E::kDec, &InvoStatistics::thfpfs},       {40, 8, E::kDec, &InvoStatistics::zsfpfs},
    {48, 8, E::kDec, &InvoStatistics::zffpfs},       {56, 8, E::kDec, &InvoStatistics::fsfpfs},
    {64, 8, E::kDec, &InvoStatistics::fffpfs},       {72, 8, E::kDec, &InvoStatistics::kffpfs},
    {80, 8, E::kDec, &InvoStatistics::qmkcfs},
    {88, 12, E::kAmount2, &InvoStatistics::zsfpljje},  {100, 12, E::kAmount2, &InvoStatistics::zsfpljse},
    {112, 12, E::kAmount2, &InvoStatistics::zffpljje}, {124, 12, E::kAmount2, &InvoStatistics::zffpljse},
    {136, 12, E::kAmount2, &InvoStatistics::fsfpljje}, {148, 12, E::kAmount2, &InvoStatistics::fsfpljse},
    {160, 12, E::kAmount2, &InvoStatistics::fffpljje}, {172, 12, E::kAmount2, &InvoStatistics::fffpljse},
};

// Uploaded list: the count of 8 characters, then records of C + N + 8.
constexpr size_t kUploadedCountWidth = 8;

size_t DigitCount(int digits) { return digits > 0 ? static_cast<size_t>(digits) : 0; }

}  // namespace

void CZovoxx::ReleaseQueryResult() {
  if (QueryResult == nullptr) return;
  DeviceLibrary().FreeMemory(&QueryResult);
  QueryResult = nullptr;
}

int CZovoxx::RunQuery(int mode, const std::string& condition) {
  // A result nobody fetched goes back before the next query takes its place.
  ReleaseQueryResult();
  const int result = DeviceLibrary().QueryInvo(mode, WritableText(condition).get(), 0, &QueryResult);
  // A failed query allocated nothing; whatever the library left in the pointer is not ours.
  if (result != 0) QueryResult = nullptr;
  return result;
}

std::string_view CZovoxx::HeldResult() const {
  return QueryResult != nullptr ? std::string_view(QueryResult) : std::string_view();
}

bool CZovoxx::QueryInvoStatus(const std::string& fpdm, const std::string& fphm, int* status) {
  if (!Succeeded(RunQuery(kModeInvoStatus, fpdm + fphm), kOpInvoStatus)) return false;
  *status = CrtStrtol16(QueryResult != nullptr ? QueryResult : "") & kInvoKindMask;
  ReleaseQueryResult();
  return true;
}

bool CZovoxx::QueryUnuploadedCount(unsigned* count) {
  if (!Succeeded(RunQuery(kModeUnuploaded, ""), kOpUnuploaded)) return false;
  *count = static_cast<unsigned>(CrtStrtol16(QueryResult != nullptr ? QueryResult : ""));
  ReleaseQueryResult();
  return true;
}

bool CZovoxx::QueryInvoText(int mode, const std::string& condition, int* length) {
  if (!Succeeded(RunQuery(mode, condition), kOpQueryText)) return false;
  *length = QueryResult != nullptr ? static_cast<int>(std::strlen(QueryResult)) : 0;
  return true;
}

bool CZovoxx::FetchQueryResult(char* buffer, size_t capacity) {
  if (QueryResult == nullptr) return true;
  if (buffer != nullptr && capacity > 0) {
    const size_t length = std::strlen(QueryResult);
    const size_t kept = length < capacity ? length : capacity - 1;
    std::memcpy(buffer, QueryResult, kept);
    buffer[kept] = '\0';
  }
  ReleaseQueryResult();
  return true;
}

bool CZovoxx::FetchQueryResult(std::string* text) {
  text->assign(HeldResult());
  ReleaseQueryResult();
  return true;
}

bool CZovoxx::QueryUploadedList(int mode, UploadedInvoList* out) {
  if (!Succeeded(RunQuery(mode, ""), kOpQueryText)) return false;
  const RecordText record(HeldResult());
  const size_t c = DigitCount(CodeDigits), n = DigitCount(NumberDigits);
  UploadedInvoList list;
  list.items = out->items;
  list.fpsl = record.Dec(0, kUploadedCountWidth);
  const int32_t count = CrtAtoi(list.fpsl.c_str());
  size_t at = kUploadedCountWidth;
  for (int32_t k = 0; k < count && at < record.size(); ++k, at += c + n + 8) {
    UploadedInvoItem item;
    item.fpdm = Number12To10(record.Raw(at, c));
    item.fphm = record.Raw(at + c, n);
    item.kprq = record.Raw(at + c + n, 8);
    list.items.push_back(std::move(item));
  }
  ReleaseQueryResult();
  *out = std::move(list);
  return true;
}

bool CZovoxx::QueryInvoStatistics(std::vector<InvoStatistics>* out, bool flag) {
  const int mode = flag ? kModeStatisticsCurrent : kModeStatisticsOther;
  if (!Succeeded(RunQuery(mode, ""), kOpStatistics)) return false;
  const RecordText record(HeldResult());
  const int32_t count = static_cast<int32_t>(record.Num(0, kStatisticsCountWidth));
  size_t at = kStatisticsCountWidth;
  for (int32_t k = 0; k < count && at < record.size(); ++k, at += kStatisticsRecord) {
    InvoStatistics period;
    ReadFields(record, at, kStatistics, &period);
    out->push_back(std::move(period));
  }
  ReleaseQueryResult();
  return true;
}

}  // namespace zv
