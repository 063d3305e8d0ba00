// The emulated device: its state, the open session and the rules every call is checked by.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "emu_state.h"

namespace zvemu {

// Results of the library itself, apart from -1 (the device refused, status word set).
constexpr int kNullArgument = -4;
constexpr int kInternalError = -5;
constexpr int kStateNotStored = -6;
constexpr int kOutOfMemory = -7;
// The caller's text buffers hold 8192 bytes.
constexpr size_t kBufferLimit = 8191;

struct KindTotals;

class Engine {
 public:
  Engine();

  // Status words the device reports through ZV_GetLastErr.
  uint16_t last_status() const { return last_status_; }
  void set_last_status(uint16_t status) { last_status_ = status; }
  int Refuse(uint16_t status);

  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }
  DeviceState& state() { return state_; }
  void Reset(const DeviceState& state);
  bool SetClock(const std::string& clock);
  void SetPin(const std::string& pin);

  // Session and management data. Text answers go to `out`.
  int OpenApp(unsigned app, std::string* out);
  int CloseApp();
  int CheckPin(const std::string& pin);
  int ModifyPin(const std::string& old_pin, const std::string& new_pin);
  int GetClock(std::string* out);
  int WriteClock(unsigned kind, const std::string& szmw);
  int ReadManageData(unsigned item, std::string* out);
  int WriteManageData(unsigned kind, const std::string& data);
  int SendManageData(unsigned kind, const std::string& data);
  int QueryInvoType(std::string* out);
  int SelectInvoType(unsigned type, std::string* out);
  int QueryInvoSection(unsigned kind, std::string* out);
  int WriteInvoSection(unsigned kind, const std::string& data);
  int ReadLastDeclareDate(unsigned item, std::string* out);
  int UpdateStockInfo(unsigned kind, const std::string& data);
  int ReadCommonData(const std::string& command, std::string* out);
  int WriteCommonData(const std::string& text);
  int GetRand(unsigned bytes, std::string* out);
  int GenerateInsideAuth(const std::string& server_rand, std::string* out);
  // Secure commands and key updates: even-length hex. An empty secure command does nothing,
  // since the remote change sends its second command of a type also when it has none.
  int CheckSecureText(const std::string& text, bool may_be_empty);
  int DataEnDecrypt(unsigned mode, const unsigned char* in, unsigned long length,
                    unsigned char* out);

  // Invoices (emu_invoices.cc).
  int MakeoutInvo(bool negative, const std::string& framed, std::string* out);
  int BlankoutInvo(const std::string& data);
  int SignInvo(unsigned kind, const std::string& data);
  int QueryInvo(int mode, const std::string& condition, std::string* out);
  int QuerySummary(std::string* out);
  int UpdateUploadInfo(bool accepted, const std::string& scqrbw);

 private:
  int RequireOpen();
  int RequirePin();
  int RequireType();
  InvoiceTypeState& Selected();
  int VerifyPin(const std::string& pin);
  std::string SlotOf(const std::string& command) const;
  void Changed() { dirty_ = true; }

  // emu_invoices.cc
  InvoiceRecord* FindRecord(int type, const std::string& key);
  void StoreRecord(const std::string& text);
  void IndexRecords();
  int CheckInvoicingPeriod();
  int CheckNumberFree(const std::string& fpdm, const std::string& fphm);
  bool InSection(const std::string& fpdm, const std::string& fphm);
  bool StockLeft();
  int CheckIssuable(const std::string& stored, bool negative);
  int CheckNegative(const std::string& stored);
  void AdjustOriginal(const std::string& negative_record, bool add);
  std::string Trailer(const std::string& stored) const;
  std::string BlankPaperRecord(const std::string& zfrq, const std::string& zfr_hex,
                               const std::string& fpdm, const std::string& fphm) const;
  int VoidIssued(InvoiceRecord& record, uint64_t amount, const std::string& zfrq,
                 const std::string& zfr_hex);
  std::string RangeQuery(const std::string& condition, int* result);
  std::string DateQuery(const std::string& condition, int* result);
  std::string StatusQuery(const std::string& condition, int* result);
  std::string UploadQuery(const std::string& condition, int* result);
  std::string CountQuery(bool uploaded) const;
  std::string ListQuery(int which) const;
  std::string Statistics(bool current) const;
  std::string StatisticsRecord(const std::string& from, const std::string& to) const;
  struct SectionUse {
    uint64_t used = 0;  // numbers of the section with a record
    uint64_t next = 0;  // the lowest number without one (past the end when none is left)
  };
  SectionUse UseOf(const Section& section) const;
  std::string SectionRecord(const Section& section) const;
  KindTotals TotalsOf(const std::string& from, const std::string& to) const;

  DeviceState state_;
  // Invoice type and fpdm + fphm of each stored record to its place in state_.records, so that
  // issuing and signing cost the same however many invoices the device holds.
  std::unordered_map<std::string, size_t> record_index_;
  bool open_ = false, pin_ok_ = false;
  int selected_ = 0;
  uint16_t last_status_ = 0;
  bool dirty_ = false;
};

}  // namespace zvemu
