/*
 * Checks the life of the shared block through its reference count, its contents after a missing or
 * short file, and the exit when memory runs out. Files are written under GAME, and the block is
 * compared with the same generated pattern. Each case that loads successfully also releases down
 * to zero, because a count left above zero would make the next load skip the file.
 */
#include "pirovane/platform/resource_block.h"

#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

using ResourceBlockTest = testing::PlatformFixture;

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    // The cast wraps at 256, and another seed changes the byte at every position: seed 1 gives 1,
    // 8, 15 and seed 2 gives 2, 9, 16.
    for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(seed + i * 7);
    return v;
}

TEST_F(ResourceBlockTest, IsSharedUntilTheLastReleaseAndReadAgainAfterIt) {
    put_file("GAME/RESOURCE.BIN", pattern(resource_block_size, 1));
    resource_block_load();
    const std::uint8_t* first = platform.resource_block;
    resource_block_load();
    EXPECT_EQ(platform.resource_block, first);
    EXPECT_EQ(platform.resource_block[100], pattern(resource_block_size, 1)[100]);
    resource_block_release();
    // Two loads and one release leave a count of one, so the block must still be there and
    // readable to its last byte.
    ASSERT_NE(platform.resource_block, nullptr);
    EXPECT_EQ(platform.resource_block[resource_block_size - 1], pattern(resource_block_size, 1).back());
    resource_block_release();
    EXPECT_EQ(platform.resource_block, nullptr);

    // The file changed meanwhile: the next first load reads it.
    put_file("GAME/RESOURCE.BIN", pattern(resource_block_size, 2));
    resource_block_load();
    EXPECT_EQ(std::vector<std::uint8_t>(platform.resource_block, platform.resource_block + resource_block_size),
              pattern(resource_block_size, 2));
    resource_block_release();
}

TEST_F(ResourceBlockTest, AMissingOrShortFileLeavesZerosWhereItsBytesWouldBe) {
    struct Case {
        std::size_t file_bytes;  // 0: no file
    } cases[] = {{0}, {1000}};
    for (const Case& c : cases) {
        std::filesystem::remove(dir / "GAME" / "RESOURCE.BIN");
        if (c.file_bytes) put_file("GAME/RESOURCE.BIN", pattern(c.file_bytes, 3));
        // Whatever the heap held before.
        void* junk = mem_new(resource_block_size);
        // A freed block of the same size, full of 0xEE, may be handed out again by the load, which
        // then shows any byte that was not cleared.
        mem_fill(junk, 0xEE, resource_block_size);
        mem_delete(junk);
        resource_block_load();
        std::vector<std::uint8_t> want(resource_block_size, 0);
        // For the short file the first 1000 bytes are the pattern and the rest of the block stays
        // zero.
        if (c.file_bytes) std::copy_n(pattern(c.file_bytes, 3).begin(), c.file_bytes, want.begin());
        EXPECT_EQ(std::vector<std::uint8_t>(platform.resource_block, platform.resource_block + resource_block_size), want)
            << c.file_bytes;
        resource_block_release();
    }
}

TEST_F(ResourceBlockTest, NoMemoryForTheBlockEndsTheProgram) {
    pc::crt::fail_next_allocations(3);
    EXPECT_EQ(exit_status(resource_block_load), 1);
    EXPECT_EQ(console, "Critical memory shortage!\n");
}

}  // namespace
}  // namespace pirovane
