// Shared by the kit's tests: a fresh machine and kit, and a drive C in a
// scratch directory that fixtures are written into.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kits/kit3d/state.h"
#include "pc/machine.h"
#include "sampledata/kit3d/msx_writer.h"
#include "sampledata/kit3d/raster_writer.h"

namespace kit3d {

struct KitTest : ::testing::Test {
    std::filesystem::path dir;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kit3d_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir);
        pc::Profile p;
        p.time_limit_s = 1000;
        p.drives['C'] = dir.string();
        configure(p);
        pc::boot(p);
    }
    void TearDown() override {
        kit_reset();
        pc::shutdown();
        std::filesystem::remove_all(dir);
    }
    virtual void configure(pc::Profile&) {}

    void put(const std::string& name, const std::string& text) { kit3d_data::write_file((dir / name).string(), text); }
    void put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        kit3d_data::write_file((dir / name).string(), bytes);
    }
};

}  // namespace kit3d
