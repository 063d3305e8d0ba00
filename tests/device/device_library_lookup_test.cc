// Where the product finds the device base library: in its own folder first, as it is shipped,
// and without one it answers "no device" instead of failing.
#include <gtest/gtest.h>

#include <string>

#include "support/shipped_library.h"

namespace zvtest {
namespace {

const char kQuery[] =
    "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"SKSBXXCX\"><body><input>"
    "<sksbkl>88888888</sksbkl></input></body></business>";

using DeviceLibraryLookup = ShippedLibraryTest;

// First: once a device library is loaded, the loader hands it out by name to anyone asking.
TEST_F(DeviceLibraryLookup, WithoutADeviceLibraryTheAnswerIsNoDevice) {
#if defined(_WIN32)
  GTEST_SKIP() << "the loader's search takes in the test program's folder, which holds one";
#endif
  ASSERT_TRUE(Load(root_, kProductFile));
  const std::string response = ServeXml(kQuery);
  EXPECT_NE(response.find("<returncode>00001000</returncode>"), std::string::npos) << response;
  EXPECT_NE(response.find("<returnmsg>没有USB设备</returnmsg>"), std::string::npos) << response;
}

TEST_F(DeviceLibraryLookup, TheDeviceLibraryBesideTheProductIsUsed) {
  ASSERT_TRUE(CopyBuilt(kDeviceFile, root_));
  ASSERT_TRUE(Load(root_, kProductFile));
  const std::string response = ServeXml(kQuery);
  EXPECT_NE(response.find("<returncode>0</returncode>"), std::string::npos) << response;
  EXPECT_NE(response.find("661234567890"), std::string::npos) << response;
}

}  // namespace
}  // namespace zvtest
