// What the emulated device holds, and its text form (the default profile and the state file).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zvemu {

// Every invoice type of this device uses 12-digit codes and 8-digit numbers.
constexpr size_t kCodeDigits = 12;
constexpr size_t kNumberDigits = 8;

struct Section {
  std::string fpdm, qshm;  // code and first number
  uint32_t fpfs = 0;       // number of invoices
  std::string lgrq, lgry;  // purchase date and purchaser (GBK)
};

struct InvoiceRecord {
  int type = 0;
  std::string text;        // the stored record, signature included
  size_t base_length = 0;  // characters before the signature
};

struct InvoiceTypeState {
  int code = 0;
  std::vector<Section> sections;
  std::string item17, item18, item19;  // management-data records of this type
};

struct UploadBatch {
  uint32_t serial = 0;  // 0: no batch awaits confirmation
  int type = 0;
  std::vector<std::string> keys;  // fpdm + fphm of each record handed out
};

struct DeviceState {
  std::string sksbbh, bbh, pin, key;
  int pin_tries_max = 5, pin_tries_left = 5;
  std::string clock;  // yyyymmddhhmmss
  std::string item1, item2, item3, item20;  // item20 empty: the device holds no platform data
  std::string declare[3];  // last declaration date, date-time, feedback date-time
  std::vector<InvoiceTypeState> types;
  std::vector<InvoiceRecord> records;
  std::map<std::string, std::string> common;  // slot byte (2 hex characters) to data
  uint32_t next_batch_serial = 1;
  UploadBatch batch;
};

// Reads a profile or a saved state ("key = value" lines, '#' comments). False when a required
// key is missing or a value is malformed; `error` then names it.
bool ParseState(const std::string& text, DeviceState* state, std::string* error);
std::string SerializeState(const DeviceState& state);
// The default profile, built in from default_profile.txt (GBK bytes).
const char* DefaultProfileText();

InvoiceTypeState* FindType(DeviceState& state, int code);

}  // namespace zvemu
