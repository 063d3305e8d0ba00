// The emulated certificate decoder: GetCertInfo over a DER X.509 certificate.
//
// Field numbers and what they give (a number field leaves the text length at 0):
//    1  version, as a number (3 for an X.509 v3 certificate)
//    9  serial number, upper-case hexadecimal digits
//   21  issuer name, one line: "C=CN,CN=ZV Emulated CA"
//   22  subject name, the same form
//   25  start of validity, "YYYYMMDDHHMMSS" (UTC)
//   27  end of validity, the same form
//   71  the subject's common name
//   83  the subject's organization
//   84  the subject's serial number attribute (the taxpayer number)
// Any other number gives kCertNoSuchField; an attribute the certificate lacks gives an empty text.
#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <type_traits>

#include "device/key_api.h"
#include "emu_key_codes.h"
#include "emu_key_control.h"

namespace {

using zvemu::kCertMalformed;
using zvemu::kCertNoSuchField;
using zvemu::kCertTextTooLong;
using zvemu::kKeyBadArgument;
using zvemu::kKeyOk;

std::mutex faultMutex;
bool faultPending = false;
int faultResult = 0;

bool TakeFault(int* result) {
  std::lock_guard<std::mutex> lock(faultMutex);
  if (!faultPending) return false;
  faultPending = false;
  *result = faultResult;
  return true;
}

std::string EntryText(const X509_NAME_ENTRY* entry) {
  const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                     static_cast<size_t>(ASN1_STRING_length(value)));
}

std::string NameLine(const X509_NAME* name) {
  std::string line;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry));
    const char* shortName = OBJ_nid2sn(nid);
    if (!line.empty()) line += ',';
    line += std::string(shortName ? shortName : "?") + "=" + EntryText(entry);
  }
  return line;
}

std::string Attribute(const X509_NAME* name, int nid) {
  const int at = X509_NAME_get_index_by_NID(name, nid, -1);
  return at < 0 ? std::string() : EntryText(X509_NAME_get_entry(name, at));
}

std::string TimeText(const ASN1_TIME* time) {
  struct tm parts;
  std::memset(&parts, 0, sizeof parts);
  if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return std::string();
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
  return text;
}

std::string SerialText(const X509* cert) {
  BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
  char* hex = bn ? BN_bn2hex(bn) : nullptr;
  std::string text = hex ? hex : "";
  OPENSSL_free(hex);
  BN_free(bn);
  return text;
}

// The text of a field, or false for a field number this decoder does not know.
bool FieldText(const X509* cert, int field, std::string* text) {
  switch (field) {
    case 9: *text = SerialText(cert); return true;
    case 21: *text = NameLine(X509_get_issuer_name(cert)); return true;
    case 22: *text = NameLine(X509_get_subject_name(cert)); return true;
    case 25: *text = TimeText(X509_get0_notBefore(cert)); return true;
    case 27: *text = TimeText(X509_get0_notAfter(cert)); return true;
    case 71: *text = Attribute(X509_get_subject_name(cert), NID_commonName); return true;
    case 83: *text = Attribute(X509_get_subject_name(cert), NID_organizationName); return true;
    case 84: *text = Attribute(X509_get_subject_name(cert), NID_serialNumber); return true;
    default: return false;
  }
}

int Decode(const X509* cert, int field, int* number, int* textLength, char* text) {
  if (field == 1) {
    *number = static_cast<int>(X509_get_version(cert)) + 1;
    *textLength = 0;
    return kKeyOk;
  }
  std::string value;
  if (!FieldText(cert, field, &value)) return kCertNoSuchField;
  if (value.size() > static_cast<size_t>(*textLength)) return kCertTextTooLong;
  std::memcpy(text, value.data(), value.size());
  if (value.size() < static_cast<size_t>(*textLength)) text[value.size()] = '\0';
  *textLength = static_cast<int>(value.size());
  return kKeyOk;
}

}  // namespace

extern "C" {

ZVEMU_EXPORT int GetCertInfo(int certLength, unsigned char* cert, int field, int* number, int* textLength,
                             char* text) {
  int result = kKeyOk;
  if (TakeFault(&result)) return result;
  if (cert == nullptr || certLength <= 0 || number == nullptr || textLength == nullptr || text == nullptr ||
      *textLength < 0)
    return kKeyBadArgument;
  const unsigned char* p = cert;
  X509* parsed = d2i_X509(nullptr, &p, certLength);
  if (parsed == nullptr) return kCertMalformed;
  result = Decode(parsed, field, number, textLength, text);
  X509_free(parsed);
  return result;
}

ZVEMU_EXPORT void ZVCert_FailNext(int result) {
  std::lock_guard<std::mutex> lock(faultMutex);
  faultPending = true;
  faultResult = result;
}

}  // extern "C"

// Exactly the type the library binds the decoder's function as.
static_assert(std::is_same<decltype(&GetCertInfo), zv::GetCertInfoFn>::value, "GetCertInfo");
