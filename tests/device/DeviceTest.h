// Test fixture for code that uses the device library: every test must end with no device
// block in use and no allocation failure still armed.
// Exports: DeviceTest, ExpectNoDeviceMemoryInUse.
#pragma once

#include "HostDevice.h"

#include <gtest/gtest.h>

inline void ExpectNoDeviceMemoryInUse() {
    EXPECT_EQ(devlib::hostmem::BlocksInUse(), 0);
    EXPECT_EQ(devlib::hostmem::BytesInUse(), 0u);
}

class DeviceTest : public testing::Test {
  protected:
    void TearDown() override {
        devlib::hostmem::FailAllocations(0);
        ExpectNoDeviceMemoryInUse();
    }
};
