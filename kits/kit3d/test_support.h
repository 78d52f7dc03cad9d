// Shared by the kit's tests: a fresh machine and kit, and a drive C in a
// fresh temporary directory (pc/test_drive.h) that fixtures are written
// into.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kits/kit3d/state.h"
#include "pc/machine.h"
#include "pc/test_drive.h"
#include "sampledata/kit3d/msx_writer.h"
#include "sampledata/kit3d/raster_writer.h"

namespace kit3d {

struct KitTest : pc::test::FreshDriveTest {
    pc::Profile profile() override {
        pc::Profile p = FreshDriveTest::profile();
        p.time_limit_s = 1000;
        configure(p);
        return p;
    }
    void TearDown() override {
        kit_reset();
        FreshDriveTest::TearDown();
    }
    virtual void configure(pc::Profile&) {}

    void put(const std::string& name, const std::string& text) { kit3d_data::write_file((c / name).string(), text); }
    void put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        kit3d_data::write_file((c / name).string(), bytes);
    }
};

}  // namespace kit3d
