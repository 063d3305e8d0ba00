#include "emu_state.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "emu_text.h"

namespace zvemu {

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries ReadEntries(const std::string& text) {
  Entries entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    entries.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
  }
  return entries;
}

const std::string* Find(const Entries& entries, const std::string& key) {
  const std::string* found = nullptr;
  for (const auto& entry : entries)
    if (entry.first == key) found = &entry.second;  // the last one wins
  return found;
}

std::string Get(const Entries& entries, const std::string& key) {
  const std::string* value = Find(entries, key);
  return value ? *value : std::string();
}

std::vector<std::string> GetAll(const Entries& entries, const std::string& key) {
  std::vector<std::string> values;
  for (const auto& entry : entries)
    if (entry.first == key) values.push_back(entry.second);
  return values;
}

// A digit field of a fixed width: cut, or filled with '0' at the end.
std::string Fixed(const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.append(width - field.size(), '0');
  return field;
}

std::string WithHeader(const std::string& head, const std::string& body) {
  return head + Hex(body.size() / 2, 4) + body;
}

std::string TypeKey(int code) {
  std::string digits = std::to_string(code);
  return "type." + std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits + ".";
}

std::string BuildItem1(const Entries& e) {
  std::string body = Fixed(Get(e, "device.sksbbh"), 12) + Fixed(Get(e, "taxpayer.djsj"), 14) +
                     Fixed(Get(e, "taxpayer.qylx"), 2) +
                     Hex(std::strtoul(Get(e, "taxpayer.kpjh").c_str(), nullptr, 10), 4) +
                     Fixed(Get(e, "taxpayer.djxh"), 20) + Fixed(Get(e, "taxpayer.kpbz"), 2) +
                     NameHex(Get(e, "taxpayer.swjgdm"), 12) + NameHex(Get(e, "taxpayer.nsrsbh"), 20) +
                     LengthNameHex(Get(e, "taxpayer.swjgmc")) + LengthNameHex(Get(e, "taxpayer.nsrmc"));
  return WithHeader("01", body);
}

std::string BuildItem2(const Entries& e) {
  std::string qualification = Get(e, "qualification"), approval = Get(e, "approval");
  std::string body = HexUpper(qualification.size() / 2, 2) + qualification +
                     HexUpper(approval.size() / 2, 2) + approval;
  return WithHeader("02", body);
}

std::string BuildItem3(const Entries& e) {
  std::string body = NameHex(Get(e, "oil.lsh"), 32);
  for (const auto& stock : GetAll(e, "oil.stock")) {
    std::vector<std::string> f = Split(stock, ',');
    if (f.size() < 2) continue;
    bool negative = !f[1].empty() && f[1][0] == '-';
    body += NameHex(f[0], 24) + (negative ? "01" : "00") + Hex(AmountUnits(f[1], 5), 16);
  }
  return WithHeader("03", body);
}

std::string BuildItem20(const Entries& e) {
  std::string ptlx = Get(e, "platform.ptlx"), ptxh = Get(e, "platform.ptxh");
  if (ptlx.empty() && ptxh.empty()) return std::string();
  return WithHeader("14", LengthNameHex(ptlx) + LengthNameHex(ptxh));
}

std::string BuildItem17(int code, const std::string& period) {
  std::vector<std::string> f = Split(period, ',');
  f.resize(4);
  std::string body = Fixed(f[0], 14) + Fixed(f[1], 14) + Fixed(f[2], 8) + Fixed(f[3], 8);
  return WithHeader("11" + Hex(code, 2), body);
}

std::string BuildItem18(int code, const std::string& limits) {
  std::vector<std::string> f = Split(limits, ',');
  f.resize(11);
  auto amount = [&](int i) { return Hex(AmountUnits(f[i], 2), 12); };
  auto count = [&](int i, int width) { return Hex(std::strtoull(f[i].c_str(), nullptr, 10), width); };
  std::string body = "00" + amount(0) + amount(1) + amount(2) + count(3, 8) + count(4, 8) +
                     count(5, 8) + "00" + count(6, 2) + count(7, 4) + count(8, 8) + amount(9) +
                     amount(10);
  return WithHeader("12" + Hex(code, 2), body);
}

std::string BuildItem19(int code, const std::vector<std::string>& rates) {
  std::string body;
  for (const auto& rate : rates) {
    std::vector<std::string> f = Split(rate, ',');
    f.resize(3);
    body += Hex(AmountUnits(f[0], 5), 6) + Hex(std::strtoul(f[1].c_str(), nullptr, 10), 2) +
            NameHex(f[2], 20);
  }
  return "13" + Hex(code, 2) + Hex(rates.size(), 2) + body;
}

bool ParseSection(const std::string& value, bool name_in_hex, Section* section) {
  std::vector<std::string> f = Split(value, ',');
  if (f.size() < 4 || f[0].size() != kCodeDigits || f[1].size() != kNumberDigits) return false;
  if (!IsDigitText(f[0]) || !IsDigitText(f[1]) || !IsDigitText(f[2]) || f[2].empty()) return false;
  section->fpdm = f[0];
  section->qshm = f[1];
  section->fpfs = static_cast<uint32_t>(std::strtoul(f[2].c_str(), nullptr, 10));
  section->lgrq = f[3];
  std::string name = f.size() > 4 ? f[4] : std::string();
  section->lgry = name_in_hex ? HexName(name) : name;
  return true;
}

bool ParseType(const Entries& e, int code, InvoiceTypeState* type, std::string* error) {
  std::string prefix = TypeKey(code);
  type->code = code;
  for (const auto& value : GetAll(e, prefix + "section")) {
    Section section;
    if (!ParseSection(value, false, &section)) return *error = prefix + "section", false;
    type->sections.push_back(section);
  }
  for (const auto& value : GetAll(e, prefix + "section.hex")) {
    Section section;
    if (!ParseSection(value, true, &section)) return *error = prefix + "section.hex", false;
    type->sections.push_back(section);
  }
  const std::string* raw17 = Find(e, prefix + "item.17");
  const std::string* raw18 = Find(e, prefix + "item.18");
  const std::string* raw19 = Find(e, prefix + "item.19");
  type->item17 = raw17 ? *raw17 : BuildItem17(code, Get(e, prefix + "period"));
  type->item18 = raw18 ? *raw18 : BuildItem18(code, Get(e, prefix + "limits"));
  type->item19 = raw19 ? *raw19 : BuildItem19(code, GetAll(e, prefix + "rate"));
  return true;
}

bool IsBase64Text(const std::string& text) {
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=') return false;
  return true;
}

// A signed record is its hex text followed by the signature as SignInvo stored it, in base64.
bool ParseRecord(const std::string& value, InvoiceRecord* record) {
  std::vector<std::string> f = Split(value, ',');
  if (f.size() != 3) return false;
  record->type = std::atoi(f[0].c_str());
  record->base_length = std::strtoul(f[1].c_str(), nullptr, 10);
  record->text = f[2];
  if (record->base_length > record->text.size() ||
      !IsHexText(record->text.substr(0, record->base_length)) ||
      !IsBase64Text(record->text.substr(record->base_length)))
    return false;
  // The body length at position 6 must cover the text exactly: a cut record is no record.
  uint64_t length = HexValue(record->text, 6, 8);
  return record->text.size() >= 14 && 14 + 2 * length == record->text.size();
}

std::string HexOfBytes(const std::string& bytes) { return NameHex(bytes, bytes.size()); }

std::string BytesOfHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(HexValue(hex, i, 2));
  return bytes;
}

bool ParseDevice(const Entries& e, DeviceState* s, std::string* error) {
  s->sksbbh = Get(e, "device.sksbbh");
  s->bbh = Get(e, "device.bbh");
  s->pin = Get(e, "device.pin");
  s->key = Get(e, "device.key");
  s->clock = Get(e, "device.clock");
  if (s->sksbbh.size() != 12 || !IsDigitText(s->sksbbh)) return *error = "device.sksbbh", false;
  if (!IsClockText(s->clock)) return *error = "device.clock", false;
  if (s->pin.empty() || s->pin.size() > 8) return *error = "device.pin", false;
  s->pin_tries_max = std::atoi(Get(e, "device.pin_tries").c_str());
  if (s->pin_tries_max < 1 || s->pin_tries_max > 9) return *error = "device.pin_tries", false;
  const std::string* left = Find(e, "device.pin_tries_left");
  s->pin_tries_left = left ? std::atoi(left->c_str()) : s->pin_tries_max;
  if (s->pin_tries_left < 0 || s->pin_tries_left > s->pin_tries_max)
    return *error = "device.pin_tries_left", false;
  return true;
}

void ParseItems(const Entries& e, DeviceState* s) {
  const std::string* raw = Find(e, "item.1");
  s->item1 = raw ? *raw : BuildItem1(e);
  raw = Find(e, "item.2");
  s->item2 = raw ? *raw : BuildItem2(e);
  raw = Find(e, "item.3");
  s->item3 = raw ? *raw : BuildItem3(e);
  raw = Find(e, "item.20");
  s->item20 = raw ? *raw : BuildItem20(e);
  s->declare[0] = Get(e, "declare.date");
  s->declare[1] = Get(e, "declare.time");
  s->declare[2] = Get(e, "declare.feedback");
}

bool ParseUpload(const Entries& e, DeviceState* s) {
  const std::string* next = Find(e, "upload.next_serial");
  if (next) s->next_batch_serial = static_cast<uint32_t>(std::strtoul(next->c_str(), nullptr, 10));
  const std::string* batch = Find(e, "upload.batch");
  if (!batch) return true;
  std::vector<std::string> f = Split(*batch, ',');
  if (f.size() < 2) return false;
  s->batch.serial = static_cast<uint32_t>(std::strtoul(f[0].c_str(), nullptr, 10));
  s->batch.type = std::atoi(f[1].c_str());
  for (size_t i = 2; i < f.size(); ++i) s->batch.keys.push_back(f[i]);
  return true;
}

}  // namespace

InvoiceTypeState* FindType(DeviceState& state, int code) {
  for (auto& type : state.types)
    if (type.code == code) return &type;
  return nullptr;
}

bool ParseState(const std::string& text, DeviceState* state, std::string* error) {
  Entries e = ReadEntries(text);
  DeviceState s;
  if (!ParseDevice(e, &s, error)) return false;
  ParseItems(e, &s);
  for (const auto& code_text : Split(Get(e, "types"), ',')) {
    int code = std::atoi(code_text.c_str());
    if (code < 1 || code > 255 || FindType(s, code)) return *error = "types", false;
    InvoiceTypeState type;
    if (!ParseType(e, code, &type, error)) return false;
    s.types.push_back(type);
  }
  for (const auto& value : GetAll(e, "record")) {
    InvoiceRecord record;
    if (!ParseRecord(value, &record)) return *error = "record", false;
    s.records.push_back(record);
  }
  for (const auto& entry : e)
    if (entry.first.compare(0, 7, "common.") == 0)
      s.common[entry.first.substr(7)] = BytesOfHex(entry.second);
  if (!ParseUpload(e, &s)) return *error = "upload.batch", false;
  *state = s;
  return true;
}

std::string SerializeState(const DeviceState& s) {
  std::string out = "# State of the emulated device; written by the device after every change.\n";
  auto line = [&out](const std::string& key, const std::string& value) {
    out += key + " = " + value + "\n";
  };
  line("device.sksbbh", s.sksbbh);
  line("device.bbh", s.bbh);
  line("device.pin", s.pin);
  line("device.pin_tries", std::to_string(s.pin_tries_max));
  line("device.pin_tries_left", std::to_string(s.pin_tries_left));
  line("device.clock", s.clock);
  line("device.key", s.key);
  line("item.1", s.item1);
  line("item.2", s.item2);
  line("item.3", s.item3);
  line("item.20", s.item20);
  line("declare.date", s.declare[0]);
  line("declare.time", s.declare[1]);
  line("declare.feedback", s.declare[2]);
  std::string codes;
  for (const auto& type : s.types) codes += (codes.empty() ? "" : ",") + std::to_string(type.code);
  line("types", codes);
  for (const auto& type : s.types) {
    std::string prefix = TypeKey(type.code);
    for (const auto& sec : type.sections)
      line(prefix + "section.hex", sec.fpdm + "," + sec.qshm + "," + std::to_string(sec.fpfs) + "," +
                                       sec.lgrq + "," + HexOfBytes(sec.lgry));
    line(prefix + "item.17", type.item17);
    line(prefix + "item.18", type.item18);
    line(prefix + "item.19", type.item19);
  }
  for (const auto& r : s.records)
    line("record", std::to_string(r.type) + "," + std::to_string(r.base_length) + "," + r.text);
  for (const auto& slot : s.common) line("common." + slot.first, HexOfBytes(slot.second));
  line("upload.next_serial", std::to_string(s.next_batch_serial));
  if (s.batch.serial != 0) {
    std::string batch = std::to_string(s.batch.serial) + "," + std::to_string(s.batch.type);
    for (const auto& key : s.batch.keys) batch += "," + key;
    line("upload.batch", batch);
  }
  return out;
}

}  // namespace zvemu
