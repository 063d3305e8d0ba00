// SKSBJC end to end: requests through the exported function against the emulated device,
// responses compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const std::string kSuccessTail = SuccessTail();

class SksbjcTest : public DeviceFixture {};

TEST_F(SksbjcTest, AlwaysSucceedsWithAnEmptyDeviceNumberAndNoDeviceCall) {
  const std::string want = HandlerResponse("SKSBJC", "税控设备检测", "<sksbbh/>\n" + kSuccessTail);
  EXPECT_EQ(zv::test::Call(HandlerRequest("SKSBJC", "<sksblx>1</sksblx>")), want);
  EXPECT_EQ(zv::test::Call(HandlerRequest("sksbjc", "")), want);
  EXPECT_EQ(Journal(), "");
}

}  // namespace
}  // namespace zvtest
