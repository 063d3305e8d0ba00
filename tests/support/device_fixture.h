// End-to-end fixture: the product bound to the emulated device, which starts each test from its
// default profile with its clock frozen and its journal empty.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/emu_device_api.h"

namespace zvtest {

class DeviceFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // The emulator's journal, one call per line.
  std::string Journal() const { return emu().Journal(); }
  static EmuDeviceApi& emu();

  static constexpr const char* kPin = "88888888";
  static constexpr const char* kSksbbh = "661234567890";
  static constexpr const char* kNsrsbh = "91110108MA01ZV0X9K";
  static constexpr const char* kClock = "20261215093000";
};

}  // namespace zvtest
