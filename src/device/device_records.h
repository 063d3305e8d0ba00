// The records that the device's management-data, section, query and statistics texts are read
// into. Every field is a text (GBK bytes) as the device reader produced it.
#pragma once
#include <string>
#include <vector>

#include "util/text/text_pair.h"

namespace zv {

// Management data item 17: the invoicing period.
struct PeriodInfo {
  std::string kpqysj, kpjzsj;  // date-times, 14 characters
  std::string bsqsrq, bszzrq;  // dates, 8 characters
};

// Items 17 and 18; the monitoring handler adds the three last-declaration texts.
struct MonitorInfo {
  std::string kpqysj, kpjzsj, bsqsrq, bszzrq, dzkpxe, zsljxe, fsljxe, fpljzsxz, zsfpljzsxz,
      fsfpljzsxz, scjzrq, lxkpsc, lxkpzs, lxzsljje, lxfsljje, zxbsrq, zxbssj, zxhssj;
};

// Item 19: one approved tax rate.
struct TaxRateItem {
  std::string sl;    // 5 decimals
  std::string hsbz;  // decimal flag
  std::string slmc;
};

// One invoice stock section of the selected invoice type.
struct InvoSection {
  std::string fpdm, qshm, zzhm, dqdfphm, fpfs, syfs, lgrq, lgry;
};

struct InvoSectionInfo {
  std::string fplgbw;  // the whole device text
  std::string dqfpdm, dqfphm, zsyfs;
  std::vector<InvoSection> sections;
};

struct UploadedInvoItem {
  std::string fpdm, fphm, kprq;
};

struct UploadedInvoList {
  std::string fpsl;  // record count in decimal
  std::vector<UploadedInvoItem> items;
};

// One statistics period: two dates, nine counts, eight amounts with 2 decimals.
struct InvoStatistics {
  std::string qsrq, jzrq;
  std::string qckcfs, lgfpfs, thfpfs, zsfpfs, zffpfs, fsfpfs, fffpfs, kffpfs, qmkcfs;
  std::string zsfpljje, zsfpljse, zffpljje, zffpljse, fsfpljje, fsfpljse, fffpljje, fffpljse;
};

}  // namespace zv
