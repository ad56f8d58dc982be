// Code rewritten while another thread looks at it. Run under qemu with one
// instruction per translated block (see tests/CMakeLists.txt), so that the
// looking thread can come between any two instructions of the writer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "hook/code_store.h"
#include "support/host_memory_x86.h"

namespace {

using hostsim::ReadBytes;
using PeriscopeInternals::StoreCodeBytes;

constexpr uint32_t kCode = 0x00500000;
constexpr uint8_t kFiller = 0xCC;

// The eight bytes at `address` as one atomic read at any alignment: a locked
// compare-exchange (which writes back what it finds) stays atomic even across
// cache lines.
std::vector<uint8_t> Snapshot(uint32_t address) {
  auto* bytes = reinterpret_cast<uint64_t*>(static_cast<uintptr_t>(address));
  uint64_t seen = 0;
  __atomic_compare_exchange_n(bytes, &seen, seen, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  const auto* first = reinterpret_cast<const uint8_t*>(&seen);
  return std::vector<uint8_t>(first, first + 5);
}

// A thread running the code while it is rewritten over and over finds the
// old or the new instruction, or a jump to itself that holds it there, never
// a mixture, at every offset in an eight-byte block. Each instruction starts
// in the last block of a cache line, so from offset 4 on it runs into the
// next line, and at offset 7 its first byte ends the line (one locked write
// across the line); offset 7 is also taken in the line's second-to-last
// block, its first two bytes split between two blocks.
TEST(LivePatchTest, InstructionIsNeverSeenHalfWrittenAtAnyOffset) {
  hostsim::ResetHostMemory();
  std::vector<uint8_t> filler(0x1000, kFiller);
  hostsim::WriteBytes(kCode, filler.data(), filler.size());
  const uint8_t instructions[2][5] = {{0xE8, 0x11, 0x22, 0x33, 0x44},
                                      {0xE9, 0x55, 0x66, 0x77, 0x88}};
  const std::vector<uint8_t> first(instructions[0], instructions[0] + 5);
  const std::vector<uint8_t> second(instructions[1], instructions[1] + 5);
  for (uint32_t place = 0; place < 9; ++place) {
    const uint32_t offset = place < 8 ? place : 7;
    SCOPED_TRACE(testing::Message() << "offset " << offset << (place == 8 ? " in the line" : ""));
    const uint32_t address = kCode + 0x200 + place * 0x80 + (place == 8 ? 48 : 56) + offset;
    StoreCodeBytes(address, instructions[0]);
    std::atomic<bool> done{false};
    std::atomic<int> snapshots{0};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
      while (!done.load()) {
        std::vector<uint8_t> seen = Snapshot(address);
        bool spinning = seen[0] == 0xEB && seen[1] == 0xFE;
        if (seen != first && seen != second && !spinning) ++mixed;
        ++snapshots;
      }
    });
    int writes = 0;
    for (; writes < 2000 || snapshots < 2000; ++writes)
      StoreCodeBytes(address, instructions[(writes + 1) % 2]);
    done = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(ReadBytes(address, 5), writes % 2 ? second : first);
    EXPECT_EQ(ReadBytes(address - 8, 8), std::vector<uint8_t>(8, kFiller));
    EXPECT_EQ(ReadBytes(address + 5, 8), std::vector<uint8_t>(8, kFiller));
  }
}

}  // namespace
