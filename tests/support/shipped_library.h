// The shipped library as callers load it: the built file (or a copy of it in a folder of their
// own) loaded at run time, its two exports found by name and requests served through them.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "zv_api.h"

namespace zvtest {

// The build's file names of the product and of the device base library beside it.
extern const char kProductFile[];
extern const char* const kDeviceFile;

using OperateDiskFn = void(ZV_CALL*)(const char*, char**);
using FreeMemoryFn = void(ZV_CALL*)(char**);

// The two exports of a loaded copy of the product.
struct ProductExports {
  void* library = nullptr;
  OperateDiskFn operate = nullptr;
  FreeMemoryFn release = nullptr;
};

// Loads the library file at `path` and finds both exports; what is not found stays null.
ProductExports LoadProduct(const std::string& path);
// One call of each export as a caller makes them: the response text ("" when none was stored).
std::string ServeThrough(const ProductExports& product, const char* request);

// A scratch folder for copies of the built libraries, removed after each test.
class ShippedLibraryTest : public ::testing::Test {
 protected:
  using OperateDiskFn = zvtest::OperateDiskFn;
  using FreeMemoryFn = zvtest::FreeMemoryFn;

  void SetUp() override;
  void TearDown() override;

  // Copies the built file `file` into `folder` (made when missing) as `name`, by default its own.
  static bool CopyBuilt(const std::string& file, const std::string& folder, const std::string& name = "");
  // Copies the built product into `folder` as `name` and loads the copy into library_, operate_
  // and free_; false unless both exports are found.
  bool Load(const std::string& folder, const std::string& name);
  // The request text as it stands, or the XML encrypted under the request key.
  std::string Serve(const char* request) const;
  std::string ServeXml(const std::string& xml) const;

  std::string root_;
  void* library_ = nullptr;
  OperateDiskFn operate_ = nullptr;
  FreeMemoryFn free_ = nullptr;
};

}  // namespace zvtest
