/*
 * The first suite loads the emulator into a table shared by the whole process; later suites find
 * its handle set and return early. SetUp asserts that handle before calling through the table.
 */
#include "support/device_fixture.h"

#include "device/device_api.h"

namespace zvtest {

EmuDeviceApi& DeviceFixture::emu() {
  static EmuDeviceApi api;
  return api;
}

void DeviceFixture::SetUpTestSuite() {
  if (emu().handle) return;
  std::string error;
  ASSERT_TRUE(LoadEmuDevice(EmuDevicePath(), &emu(), &error)) << error;
  ASSERT_TRUE(zv::BindDeviceLibraryForTest(EmuDevicePath()));
}

void DeviceFixture::SetUp() {
  ASSERT_NE(emu().handle, nullptr);
  emu().Reset();
  emu().SetEmuClock(kClock);
  emu().ClearJournal();
}

}  // namespace zvtest
