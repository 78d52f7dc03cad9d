// The harness's promise to every target: whatever an input left on the
// drives, the next input starts from the same ones, the files it keeps
// from input to input holding the bytes it gives, and DOS sees them so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "fuzz/support/fuzz_machine.h"
#include "pc/crt/crt.h"

namespace {

namespace fs = std::filesystem;

fuzz::Input bytes_of(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

std::string host_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string dos_bytes(const char* path) {
    const int h = pc::crt::open(path, pc::crt::O_RDONLY | pc::crt::O_BINARY);
    if (h < 0) return "(not there)";
    char buf[64];
    const int n = pc::crt::read(h, buf, sizeof buf);
    pc::crt::close(h);
    return std::string(buf, n > 0 ? std::size_t(n) : 0);
}

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) out.insert(fs::relative(e.path(), dir).string());
    return out;
}

// One input's start as the park game's target makes it: two files kept in
// C:\DATA.
void start_input(const std::string& a, const std::string& b) {
    fuzz::begin_input();
    pc::crt::mkdir("C:\\DATA");
    ASSERT_TRUE(fuzz::update_file("C:\\DATA\\A.DAT", bytes_of(a)));
    ASSERT_TRUE(fuzz::update_file("C:\\DATA\\B.DAT", bytes_of(b)));
}

TEST(KeptFiles, EachInputStartsFromTheSameDrivesWhateverTheLastLeft) {
    fuzz::machine();
    const fs::path c = fuzz::drive_c();
    struct Case {
        const char* what;
        std::function<void()> left;  // what the last input did on the host
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"a file added beside the kept ones", [&] { std::ofstream(c / "DATA" / "EXTRA.DAT") << "x"; }},
        {"a directory added beside them",
         [&] {
             fs::create_directory(c / "DATA" / "SUB");
             std::ofstream(c / "DATA" / "SUB" / "IN.DAT") << "x";
         }},
        {"a file added at the root", [&] { std::ofstream(c / "ROOT.TXT") << "x"; }},
        {"a kept file written over", [&] { std::ofstream(c / "DATA" / "A.DAT") << "overwritten!"; }},
        {"a kept file cut short", [&] { fs::resize_file(c / "DATA" / "B.DAT", 1); }},
        {"a kept file made read-only", [&] { ::chmod((c / "DATA" / "A.DAT").c_str(), 0444); }},
        {"a kept file removed", [&] { fs::remove(c / "DATA" / "B.DAT"); }},
        {"the kept directory made a file",
         [&] {
             fs::remove_all(c / "DATA");
             std::ofstream(c / "DATA") << "x";
         }},
    };
    const std::set<std::string> kept = {"DATA", "DATA/A.DAT", "DATA/B.DAT"};
    int round = 0;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // Inputs alike, a host clock tick apart, so that the harness may
        // trust what it saw of the drives the time before; then inputs
        // whose files change.
        for (int i = 0; i < 3; ++i) {
            start_input("first", "second");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        t.left();
        const std::string a = "a" + std::to_string(round++), b = "bee";
        start_input(a, b);
        EXPECT_EQ(entries(c), kept);
        EXPECT_EQ(entries(fuzz::drive_d()), std::set<std::string>{});
        EXPECT_EQ(host_bytes(c / "DATA" / "A.DAT"), a);
        EXPECT_EQ(host_bytes(c / "DATA" / "B.DAT"), b);
        EXPECT_EQ(dos_bytes("C:\\DATA\\A.DAT"), a);
        EXPECT_EQ(dos_bytes("C:\\DATA\\B.DAT"), b);
        EXPECT_EQ(dos_bytes("C:\\DATA\\EXTRA.DAT"), "(not there)");
        EXPECT_EQ(dos_bytes("C:\\ROOT.TXT"), "(not there)");
        // Grown, cut and changed in place from one input to the next.
        for (const char* next : {"a much longer first file", "a", "b"}) {
            start_input(next, b);
            EXPECT_EQ(host_bytes(c / "DATA" / "A.DAT"), next);
            EXPECT_EQ(dos_bytes("C:\\DATA\\A.DAT"), next);
        }
        struct stat st;
        ASSERT_EQ(::stat((c / "DATA" / "A.DAT").c_str(), &st), 0);
        EXPECT_TRUE(st.st_mode & S_IWUSR);
    }
}

// Inputs that lack one of the two files, as the park game's target gives
// them: the file is removed through DOS and comes back with the bytes of
// the input that has it again.
TEST(KeptFiles, AFileAnInputLacksIsGoneUntilOneGivesItAgain) {
    fuzz::machine();
    const fs::path c = fuzz::drive_c();
    struct Step {
        const char* a;  // nullptr: the input has no such file
        const char* b;
    };
    const Step steps[] = {{"a1", "b1"}, {"a1", nullptr}, {"a1", nullptr}, {"a2", "b2"},   {nullptr, "b2"},
                          {"a3", "b3"}, {"a3", "b3"},    {nullptr, nullptr}, {"a4", "b4"}};
    for (int pause_ms : {0, 20}) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.a ? step.a : "-") + " " + (step.b ? step.b : "-") + " after " +
                         std::to_string(pause_ms) + " ms");
            fuzz::begin_input();
            pc::crt::mkdir("C:\\DATA");
            std::set<std::string> expected = {"DATA"};
            for (auto [bytes, dos, host] : {std::tuple{step.a, "C:\\DATA\\A.DAT", "DATA/A.DAT"},
                                             std::tuple{step.b, "C:\\DATA\\B.DAT", "DATA/B.DAT"}}) {
                if (bytes) {
                    ASSERT_TRUE(fuzz::update_file(dos, bytes_of(bytes)));
                    expected.insert(host);
                    EXPECT_EQ(host_bytes(c / host), bytes);
                } else {
                    fuzz::remove_updated(dos);
                }
                EXPECT_EQ(dos_bytes(dos), bytes ? bytes : "(not there)");
            }
            EXPECT_EQ(entries(c), expected);
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        }
    }
}

}  // namespace
