#include "handlers/zv_sksbjc.h"

#include "framework/field_rules.h"
#include "framework/response_writer.h"

namespace zv {

ZV_Sksbjc::ZV_Sksbjc() { SetSuccess(); }

int64_t ZV_Sksbjc::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"sksblx", &sksblx}});
  return 0;
}

void ZV_Sksbjc::BuildOutput(ResponseWriter& out) {
  out.Add("sksbbh", sksbbh);
}

}  // namespace zv
