/*
 * Takes one block through reserving, dirtying, reserving again, moving, releasing and a refused
 * request, each step relying on the state the last one left.
 */
#include "platform/reserved_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace platform {

TEST(ReservedMemory, EveryReserveGivesZeroedMemoryThatMovesWithItsOwner) {
  ReservedMemory memory;
  ASSERT_TRUE(memory.Reserve(3 << 20));
  ASSERT_EQ(memory.Size(), 3u << 20);
  EXPECT_TRUE(std::all_of(memory.Data(), memory.Data() + memory.Size(), [](std::uint8_t b) { return b == 0; }));
  // Nonzero throughout, so a stale byte in the second block would fail the zero check.
  std::fill(memory.Data(), memory.Data() + memory.Size(), 0xAB);
  ASSERT_TRUE(memory.Reserve(1 << 20));  // the old bytes go, none of them shows again
  EXPECT_TRUE(std::all_of(memory.Data(), memory.Data() + memory.Size(), [](std::uint8_t b) { return b == 0; }));

  memory.Data()[7] = 5;
  ReservedMemory moved(std::move(memory));
  // A source still holding the pointer would release the same block twice.
  EXPECT_EQ(memory.Data(), nullptr);
  EXPECT_EQ(memory.Size(), 0u);
  EXPECT_EQ(moved.Data()[7], 5);
  moved.Release();
  EXPECT_EQ(moved.Data(), nullptr);

  EXPECT_FALSE(moved.Reserve(0)) << "nothing to reserve";
  EXPECT_EQ(moved.Size(), 0u);
}

}  // namespace platform
