// Every locked write the plug-in makes stays within one 64-byte cache line
// wherever one can (a split lock stalls every core, and some systems trap or
// throttle it), and no code patch is refused for the line.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/dogwood_stubs_x86.h"
#include "game/memory_patch_x86.h"
#include "hook/code_store.h"
#include "hook/device_hook.h"
#include "support/host_memory_x86.h"

extern std::atomic<Game::DogwoodHost::RenderRoutine> dogwoodRenderHud asm(
    "dashwright_dogwood_render_hud");
extern std::atomic<Game::DogwoodHost::ReleaseRoutine> dogwoodReleaseHud asm(
    "dashwright_dogwood_release_hud");

namespace {

using hostsim::ReadBytes;
using PeriscopeInternals::CodeStoreWay;
using PeriscopeInternals::StoreCodeBytes;
using PeriscopeInternals::WayToStore;

constexpr uint32_t kCode = 0x00500000;
constexpr uint8_t kFiller = 0xCC;

bool WithinOneLine(uintptr_t address, size_t size) {
  return address / 64 == (address + size - 1) / 64;
}

std::vector<uint8_t> Bytes(const uint8_t (&bytes)[5]) { return {bytes, bytes + 5}; }

// The code store at each of the 64 positions in a line, over code that
// differs in every byte, in the opcode only and in the displacement only:
// the five bytes are written whole and nothing around them, and, told what
// to expect there, nothing at all over other bytes; its locked
// writes (the eight-byte block, or the first two bytes twice) stay in the
// line, except where the first byte ends the line and changes along with
// the next line's bytes, the one case no unsplit write can cover.
TEST(LockedWritesTest, CodeStoreWritesWholeAtEveryPositionSplittingALineOnlyWhereItMust) {
  hostsim::ResetHostMemory();
  struct Case {
    const char* name;
    uint8_t before[5];
    uint8_t after[5];
  };
  const Case cases[] = {
      {"hot-patch prologue to a jump",
       {0x8B, 0xFF, 0x55, 0x8B, 0xEC},
       {0xE9, 0x11, 0x22, 0x33, 0x44}},
      {"a call made a jump", {0xE8, 0x11, 0x22, 0x33, 0x44}, {0xE9, 0x11, 0x22, 0x33, 0x44}},
      {"a jump moved", {0xE9, 0x11, 0x22, 0x33, 0x44}, {0xE9, 0xA0, 0x0F, 0x40, 0x00}},
  };
  for (const Case& c : cases) {
    for (uint32_t position = 0; position < 64; ++position) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << position);
      const uint32_t address = kCode + 0x100 * position + position;
      std::vector<uint8_t> filler(16, kFiller);
      hostsim::WriteBytes(address - 8, filler.data(), filler.size());
      hostsim::WriteBytes(address, c.before, 5);

      const CodeStoreWay way = WayToStore(address, c.after);
      size_t first = 0;
      while (c.before[first] == c.after[first]) ++first;
      size_t end = 5;
      while (c.before[end - 1] == c.after[end - 1]) --end;
      if (way == CodeStoreWay::kOneBlock) {
        EXPECT_TRUE(WithinOneLine((address + first) & ~uint32_t{7}, 8));
        EXPECT_EQ((address + first) / 8, (address + end - 1) / 8);
      } else if (way == CodeStoreWay::kJumpToSelfFirst) {
        EXPECT_TRUE(WithinOneLine(address, 2));
      }
      const bool mustSplit = position == 63 && first == 0 && end > 1;
      EXPECT_EQ(way == CodeStoreWay::kAcrossLines, mustSplit);
      EXPECT_NE(way, CodeStoreWay::kNothing);

      // Over bytes that another hook changed in any one place, nothing.
      for (size_t changed = 0; changed < 5; ++changed) {
        uint8_t other[5];
        std::memcpy(other, c.before, 5);
        other[changed] ^= 0x5A;
        EXPECT_FALSE(StoreCodeBytes(address, c.after, other)) << "byte " << changed;
        EXPECT_EQ(ReadBytes(address, 5), Bytes(c.before)) << "byte " << changed;
      }
      EXPECT_TRUE(StoreCodeBytes(address, c.after, c.before));
      EXPECT_EQ(ReadBytes(address, 5), Bytes(c.after));
      hostsim::WriteBytes(address, c.before, 5);
      EXPECT_TRUE(StoreCodeBytes(address, c.after));
      EXPECT_EQ(ReadBytes(address, 5), Bytes(c.after));
      EXPECT_EQ(ReadBytes(address - 8, 8), std::vector<uint8_t>(8, kFiller));
      EXPECT_EQ(ReadBytes(address + 5, 3), std::vector<uint8_t>(3, kFiller));
      EXPECT_EQ(WayToStore(address, c.after), CodeStoreWay::kNothing);
    }
  }
}

// An edition's primitives write their call or jump whole at each of the 64
// positions of a line, from read-only code, which is read-only again after.
TEST(LockedWritesTest, EditionPatchesAreWrittenAtEveryPositionOfALine) {
  hostsim::ResetHostMemory();
  std::vector<uint8_t> filler(0x5000, kFiller);
  hostsim::WriteBytes(kCode, filler.data(), filler.size());
  hostsim::SetProtection(kCode, 0x5000, PAGE_EXECUTE_READ);
  for (uint32_t position = 0; position < 64; ++position) {
    SCOPED_TRACE(position);
    const uint32_t site = kCode + 0x100 * (position + 1) + position;
    const uint32_t destination = 0x00C01234 + position;
    const bool call = position % 2 == 0;
    EXPECT_TRUE(call ? MakeCall(site, destination) : MakeJmp(site, destination));
    const uint32_t d = destination - (site + 5);
    EXPECT_EQ(ReadBytes(site, 5),
              (std::vector<uint8_t>{uint8_t(call ? 0xE8 : 0xE9), uint8_t(d), uint8_t(d >> 8),
                                    uint8_t(d >> 16), uint8_t(d >> 24)}));
    EXPECT_EQ(ReadBytes(site - 8, 8), std::vector<uint8_t>(8, kFiller));
    EXPECT_EQ(ReadBytes(site + 5, 8), std::vector<uint8_t>(8, kFiller));
  }
  EXPECT_EQ(hostsim::PageProtection(kCode + 0x3F3F), DWORD(PAGE_EXECUTE_READ));
}

// The atomic variables written with locked instructions are as large as
// their alignment, so none can straddle a line; those the tests can reach
// are checked where they are.
TEST(LockedWritesTest, AtomicVariablesLieWithinOneLine) {
  struct Type {
    const char* name;
    size_t size, alignment;
  };
  const Type types[] = {
      {"bool", sizeof(std::atomic<bool>), alignof(std::atomic<bool>)},
      {"size_t", sizeof(std::atomic<size_t>), alignof(std::atomic<size_t>)},
      {"pointer", sizeof(std::atomic<void*>), alignof(std::atomic<void*>)},
      {"routine", sizeof(std::atomic<Game::DogwoodHost::RenderRoutine>),
       alignof(std::atomic<Game::DogwoodHost::RenderRoutine>)},
      {"double", sizeof(std::atomic<double>), alignof(std::atomic<double>)},
      {"uint64_t", sizeof(std::atomic<uint64_t>), alignof(std::atomic<uint64_t>)},
  };
  for (const Type& type : types) EXPECT_EQ(type.size, type.alignment) << type.name;

  std::vector<std::pair<const void*, size_t>> variables = {
      {&dogwoodRenderHud, sizeof dogwoodRenderHud},
      {&dogwoodReleaseHud, sizeof dogwoodReleaseHud},
  };
  for (const PeriscopeInternals::HookSlot& slot : PeriscopeInternals::hookSlots) {
    variables.push_back({&slot.hook, sizeof slot.hook});
    variables.push_back({&slot.realMethod, sizeof slot.realMethod});
  }
  for (auto [variable, size] : variables)
    EXPECT_TRUE(WithinOneLine(reinterpret_cast<uintptr_t>(variable), size)) << variable;
}

}  // namespace
