// The memory pools over the machine's DOS memory and run-time heap, and the
// load lists that take their blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "pc/input/script.h"
#include "pc/machine.h"
#include "pc/test_drive.h"
#include "pc/test_machine.h"
#include "sampledata/wendmoor/packer.h"
#include "wendmoor/platform/load_list.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/sim/saves/dosfile.h"

namespace wendmoor {
namespace {

// The tracked list in the order of the calls: records in pool blocks, each
// naming the next.
std::vector<TrackedAllocation> tracked_allocations() {
    std::vector<TrackedAllocation> out;
    for (const void* at = pools().tracked_first; at && out.size() < 65536; at = out.back().next) {
        TrackedAllocation t;
        std::memcpy(&t, at, sizeof t);
        out.push_back(t);
    }
    return out;
}

constexpr long page = 4096;

class Pools : public ::testing::Test {
protected:
    pc::test::TempDirectory temp{"wendmoor-pools"};
    const std::filesystem::path& dir = temp.path;
    std::string console;

    // A machine with a heap of the given pages and DOS memory enough for
    // dos bytes beside what the pools hold back.
    void boot(long heap_pages, long dos_bytes) {
        if (pc::machine_booted()) pc::shutdown();
        temp.clear();
        pc::Profile p;
        p.drives['C'] = dir.string();
        pc::test::boot_with("heap.budget=" + std::to_string(heap_pages * page) +
                                ";dos.memory_end=" + std::to_string(0x600 + 64000 + 2048 + dos_bytes),
                            p);
        pc::machine().console_out = [this](std::string_view s) { console += s; };
    }
    void TearDown() override {
        pool_release_all();
        if (pc::machine_booted()) pc::shutdown();
    }
    static int nodes_used() {
        int n = 0;
        for (const PoolNode& node : pools().nodes) n += node.size != 0;
        return n;
    }
    static bool is_dos(const void* p) { return pool_dos_linear(p) != 0; }
    static int regions_taken() {
        int n = 0;
        for (const PoolRegion& r : pools().regions) n += r.size != 0;
        return n;
    }
};

TEST_F(Pools, BestFitSplitsAndMerges) {
    boot(16, 0);
    pool_init();
    const int regions = regions_taken();
    const PoolRegion* heap = nullptr;
    for (const PoolRegion& r : pools().regions)
        if (r.size != 0 && r.selector == 0) heap = &r;
    ASSERT_NE(heap, nullptr);
    ASSERT_EQ(heap->size, 16 * page);
    // Two holes of 1000 bytes kept apart by blocks in use.
    void* x1 = pool_alloc(1000);
    void* w1 = pool_alloc(100);
    void* x2 = pool_alloc(1000);
    void* w2 = pool_alloc(100);
    ASSERT_TRUE(x1 && w1 && x2 && w2);
    pool_free(x2);
    // A request of the hole's size takes it whole, without a new node.
    const int before = nodes_used();
    EXPECT_EQ(pool_alloc(1000), x2);
    EXPECT_EQ(nodes_used(), before);
    // Of two holes of the same size the one earlier in the list serves,
    // rather than the larger rest of the region.
    pool_free(x1);
    pool_free(x2);
    void* y = pool_alloc(900);
    EXPECT_EQ(y, x1);
    // Blocks come zero-filled, sizes raised to multiples of 4, a request of
    // 0 taking 4.
    auto* five = static_cast<std::uint8_t*>(pool_alloc(5));
    ASSERT_NE(five, nullptr);
    std::fill_n(five, 8, 0xAB);
    pool_free(five);
    five = static_cast<std::uint8_t*>(pool_alloc(5));
    EXPECT_EQ(std::count(five, five + 8, 0), 8);
    auto* zero = static_cast<std::uint8_t*>(pool_alloc(0));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero, five + 8);
    // Freeing everything merges each region back into one free node.
    for (void* p : {y, w1, w2, static_cast<void*>(five), static_cast<void*>(zero)}) pool_free(p);
    EXPECT_EQ(nodes_used(), regions);
    // An address never handed out changes nothing.
    pool_free(static_cast<std::uint8_t*>(y) + 4);
    EXPECT_EQ(nodes_used(), regions);
}

TEST_F(Pools, DosMemoryServesOnlyWhenAskedOrWhenTheHeapCannot) {
    boot(4, 40000);
    pool_init();
    void* heap = pool_alloc(1000);
    ASSERT_NE(heap, nullptr);
    EXPECT_FALSE(is_dos(heap));
    void* dos = pool_alloc_dos(1000);
    ASSERT_NE(dos, nullptr);
    EXPECT_TRUE(is_dos(dos));
    EXPECT_LT(pool_dos_linear(dos), 0xA0000u);
    // Larger than the heap: from DOS memory; larger than both: nothing.
    void* big = pool_alloc(20000);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(is_dos(big));
    EXPECT_EQ(pool_alloc(100000), nullptr);
    EXPECT_EQ(pool_alloc_dos(100000), nullptr);
}

TEST_F(Pools, FreeBlocksOfDifferentRegionsNeverMerge) {
    boot(4, 40000);
    pool_init();
    const int regions = regions_taken();
    ASSERT_GE(regions, 2);
    // Every node stays within its region; freeing all leaves one node each.
    void* a = pool_alloc_dos(100);
    void* b = pool_alloc(100);
    pool_free(a);
    pool_free(b);
    EXPECT_EQ(nodes_used(), regions);
    for (const PoolNode* n = &pools().nodes[0]; n; n = n->next) EXPECT_EQ(n->size, pools().regions[n->region].size);
}

TEST_F(Pools, AFullNodeTableRefusesSplitsButNotExactFits) {
    boot(64, 0);
    pool_init();
    std::vector<void*> blocks;
    while (nodes_used() < pool_slots) {
        void* p = pool_alloc(64);
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
    }
    // Every slot is taken: only a request that needs no split succeeds.
    pool_free(blocks[10]);
    EXPECT_EQ(pool_alloc(16), nullptr);
    EXPECT_EQ(pool_alloc(64), blocks[10]);
}

TEST_F(Pools, AtMost256RegionsAreTaken) {
    boot(4, 400000);
    // DOS memory in 300 holes of a little more than 1 KB each.
    std::vector<std::uint16_t> keep;
    for (;;) {
        pc::Regs hole;
        hole.a.x(0x0100);
        hole.b.x(65);
        pc::int86(0x31, hole);
        if (hole.cf) break;
        pc::Regs wall;
        wall.a.x(0x0100);
        wall.b.x(1);
        pc::int86(0x31, wall);
        if (wall.cf) break;
        keep.push_back(hole.d.x());
        if (keep.size() == 300) break;
    }
    ASSERT_GE(keep.size(), 260u);
    for (std::uint16_t selector : keep) lowmem_free(selector);
    pool_init();
    EXPECT_EQ(regions_taken(), pool_slots);
    // The pools work as ever, though every node slot holds a region: a
    // block that fits a region exactly is handed out, one that needs a
    // split is not.
    EXPECT_EQ(pool_alloc(500), nullptr);
    void* p = pool_alloc(1024);
    ASSERT_NE(p, nullptr);
    pool_free(p);
}

TEST_F(Pools, TrackedAllocationsCountWhatWasAsked) {
    boot(4, 0);
    void* a = tracked_alloc(100);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(tracked_alloc(100000), nullptr);
    EXPECT_NE(console.find("ERROR allocate of 100000 bytes failed\n"), std::string::npos);
    EXPECT_EQ(pools().tracked_total, 100100u);
    const auto records = tracked_allocations();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].block, a);
    EXPECT_EQ(records[1].block, nullptr);
    EXPECT_EQ(records[1].size, 100000u);
}

// Load lists over a drive with a few files.
class LoadLists : public Pools {
protected:
    void put(const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<std::uint8_t> pattern(std::size_t n) {
        std::vector<std::uint8_t> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(i * 7 / 5);
        return v;
    }
};

TEST_F(LoadLists, FilesAndBlocksLoadIntoTheirVariables) {
    boot(64, 20000);
    const auto data = pattern(20000);
    put("PACKED.DAT", sampledata::wendmoor::pack_method1(data));
    put("PLAIN.DAT", pattern(100));
    std::uint8_t *packed = nullptr, *packed_end = nullptr, *plain = nullptr, *block = nullptr, *block_end = nullptr;
    std::uint8_t* low = nullptr;
    LoadListEntry list[] = {
        load_file("PACKED.DAT", &packed, &packed_end), load_file("PLAIN.DAT", &plain),
        load_block("*BLOCK", 5000, &block, &block_end), load_block("*LOW", 256, &low, nullptr, load_dos_memory),
        load_list_end(),
    };
    EXPECT_EQ(loadlist_load_all(list), 0);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(list[0].size, 20000u);  // the unpacked length
    EXPECT_EQ(packed_end, packed + 20000);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), packed));
    EXPECT_EQ(list[1].size, 100u);
    EXPECT_EQ(block_end, block + 5000);
    EXPECT_TRUE(is_dos(low));
    EXPECT_FALSE(is_dos(block));
    // Loading again gives the earlier blocks back first: one block each.
    const int nodes = nodes_used();
    EXPECT_EQ(loadlist_load_all(list), 0);
    EXPECT_EQ(nodes_used(), nodes);
    loadlist_free_all(list);
    EXPECT_EQ(packed, nullptr);
    EXPECT_EQ(block, nullptr);
    EXPECT_NE(packed_end, nullptr);  // the end variable stays as it was
    // A list of the end record alone loads nothing.
    LoadListEntry empty[] = {load_list_end()};
    EXPECT_EQ(loadlist_load_all(empty), 0);
}

TEST_F(LoadLists, FailuresAreReportedWaitedForAndCounted) {
    boot(4, 0);
    put("PLAIN.DAT", pattern(100));
    std::uint8_t *missing = nullptr, *missing_end = reinterpret_cast<std::uint8_t*>(&console), *huge = nullptr, *plain = nullptr;
    std::uint8_t* dos = nullptr;
    LoadListEntry list[] = {
        load_file("MISSING.DAT", &missing), load_block("*HUGE", 1000000, &huge), load_file("PLAIN.DAT", &plain),
        load_block("*DOS", 5000, &dos, nullptr, load_dos_memory), load_list_end(),
    };
    pc::load_script_text("key enter\nkey enter\nkey enter\nkey enter\n");
    EXPECT_EQ(loadlist_load_all(list), 3);
    EXPECT_NE(console.find("ERROR opening MISSING.DAT\nERROR: File MISSING.DAT.\nPress return to continue\n"),
              std::string::npos);
    EXPECT_NE(console.find("ERROR: Allocation *HUGE.\nPress return to continue\n"), std::string::npos);
    EXPECT_NE(console.find("ERROR: Allocation *DOS.\nPress return to continue\n"), std::string::npos);  // not that much DOS memory
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(missing_end, reinterpret_cast<std::uint8_t*>(&console));  // an entry without an end variable
    EXPECT_EQ(list[0].size, 0u);
    EXPECT_EQ(huge, nullptr);
    EXPECT_NE(plain, nullptr);
    EXPECT_EQ(dos, nullptr);
}

TEST_F(LoadLists, FilesOpenInTheirThreeWays) {
    boot(4, 0);
    int h = dosfile_open("NEW.DAT", dosfile_create_mode);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dosfile_write(h, "abcdef", 6), 6);
    dosfile_close(h);
    // Create again: cut to nothing first.
    h = dosfile_open("NEW.DAT", dosfile_create_mode);
    EXPECT_EQ(dosfile_write(h, "xy", 2), 2);
    dosfile_close(h);
    char buf[8] = {};
    h = dosfile_open("NEW.DAT", dosfile_read_mode);
    EXPECT_EQ(dosfile_read(h, buf, 8), 2);
    dosfile_close(h);
    EXPECT_EQ(std::string(buf), "xy");
    h = dosfile_open("NEW.DAT", dosfile_read_only);
    EXPECT_EQ(dosfile_write(h, "zz", 2), -1);
    dosfile_close(h);
    EXPECT_LT(dosfile_open("NONE.DAT", dosfile_read_mode), 0);
    EXPECT_LT(dosfile_open("NEW.DAT", 12345), 0);
}

}  // namespace
}  // namespace wendmoor
