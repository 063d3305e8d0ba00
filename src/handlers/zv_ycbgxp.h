// YCBGXP, the second request of a remote change: in the session YCBGQQ left open (no open, no
// PIN of its own) it applies the key update, the management data and the per-type changes,
// and closes the tax application when all of them succeeded.
#pragma once
#include <vector>

#include "framework/zv_function.h"

namespace zv {

struct InvoTypeChange {
  std::string fplxdm;
  std::string fpmbmw;    // invoice template command
  std::string fphdxxmw;  // a secure command (bglx 3) or management data of the type
};

class ZV_Ycbgxp : public ZV_Function {
 public:
  ZV_Ycbgxp();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override { return 0; }
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string nsrsbh, sksbbh;  // read in their places, not used
  std::string daxxmw;          // management data to write
  std::string gxmymw;          // key update data
  std::string bglx;
  int BglxValue = 0;
  std::vector<InvoTypeChange> TypeChanges;

 private:
  int64_t ApplyTypeChange(const InvoTypeChange& change, const std::string& deviceTypes);
};

}  // namespace zv
