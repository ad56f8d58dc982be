// Every locked write the plug-in makes stays within one 64-byte cache line:
// a split lock stalls every core, and some systems trap or throttle it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "game/dogwood_stubs_x86.h"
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

// The code store at each of the 64 positions in a line: its locked writes
// (the eight-byte block, or the first two bytes twice) stay in the line, and
// where the first byte ends the line it writes nothing at all.
TEST(LockedWritesTest, CodeStoreNeverSplitsACacheLine) {
  hostsim::ResetHostMemory();
  const uint8_t jump[5] = {0xE9, 0x11, 0x22, 0x33, 0x44};
  for (uint32_t position = 0; position < 64; ++position) {
    SCOPED_TRACE(position);
    const uint32_t address = kCode + 0x100 * position + position;
    std::vector<uint8_t> filler(16, kFiller);
    hostsim::WriteBytes(address - 8, filler.data(), filler.size());

    const CodeStoreWay way = WayToStore(address);
    if (way == CodeStoreWay::kOneBlock) {
      EXPECT_TRUE(WithinOneLine(address & ~uint32_t{7}, 8));
    } else if (way == CodeStoreWay::kJumpToSelfFirst) {
      EXPECT_TRUE(WithinOneLine(address, 2));
    }
    const bool refused = position == 63;
    EXPECT_EQ(way == CodeStoreWay::kRefused, refused);

    EXPECT_EQ(StoreCodeBytes(address, jump), !refused);
    const std::vector<uint8_t> written(jump, jump + 5);
    EXPECT_EQ(ReadBytes(address, 5), refused ? std::vector<uint8_t>(5, kFiller) : written);
    EXPECT_EQ(ReadBytes(address - 8, 8), std::vector<uint8_t>(8, kFiller));
    EXPECT_EQ(ReadBytes(address + 5, 3), std::vector<uint8_t>(3, kFiller));
  }
}

// Every site an edition patches in the host is stored without refusal.
TEST(LockedWritesTest, EveryHostPatchSiteIsWritable) {
  struct Site {
    const char* name;
    uint32_t address;
  };
  const Site sites[] = {
      {"Hazel HUD flags", 0x5E6F7B},         {"Hazel shake", 0x5E6FC6},
      {"Cedar HUD flags", 0x58CA50},         {"Cedar ready reset", 0x57D0F0},
      {"Dogwood after HUD flags", 0x58CA55}, {"Dogwood EndScene", 0x6E75B6},
      {"Dogwood Reset", 0x6DB164},           {"Juniper HUD flags", 0x61DDC3},
      {"Larch HUD flags", 0x5D5113},         {"Alder HUD flags", 0x430DBD},
      {"Birch HUD flags", 0x600595},
  };
  for (const Site& site : sites)
    EXPECT_NE(WayToStore(site.address), CodeStoreWay::kRefused) << site.name;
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
