// The patching primitives on real memory at the host's fixed addresses.
#include <gtest/gtest.h>

#include <vector>

#include "game/memory_patch_x86.h"
#include "standin/control.h"
#include "support/host_memory_x86.h"

namespace {

using hostsim::ReadBytes;

constexpr uint32_t kCode = 0x00500000;
constexpr uint8_t kFiller = 0xCC;

class MemoryPatchTest : public testing::Test {
 protected:
  void SetUp() override {
    hostsim::ResetHostMemory();
    std::vector<uint8_t> filler(0x2000, kFiller);
    hostsim::WriteBytes(kCode, filler.data(), filler.size());
  }
};

std::vector<uint8_t> Instruction(uint8_t opcode, uint32_t address, uint32_t destination) {
  uint32_t d = destination - (address + 5);
  return {opcode, uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
}

// Every position within an eight-byte block, forward and backward.
TEST_F(MemoryPatchTest, CallAndJumpLeaveOpcodeAndDisplacementOnly) {
  struct Case {
    uint32_t address;
    uint32_t destination;
  };
  std::vector<Case> cases;
  for (uint32_t offset = 0; offset < 8; ++offset) {
    cases.push_back({kCode + 0x100 + offset, 0x00C01234});
    cases.push_back({kCode + 0x100 + offset, 0x00401000});
  }
  cases.push_back({kCode + 0xFFD, 0x00500000});  // across a page boundary
  for (const Case& c : cases) {
    for (uint8_t opcode : {0xE8, 0xE9}) {
      SCOPED_TRACE(testing::Message() << std::hex << "op " << int(opcode) << " at " << c.address
                                      << " to " << c.destination);
      SetUp();
      bool written =
          opcode == 0xE8 ? MakeCall(c.address, c.destination) : MakeJmp(c.address, c.destination);
      EXPECT_TRUE(written);
      EXPECT_EQ(ReadBytes(c.address, 5), Instruction(opcode, c.address, c.destination));
      EXPECT_EQ(ReadBytes(c.address - 8, 8), std::vector<uint8_t>(8, kFiller));
      EXPECT_EQ(ReadBytes(c.address + 5, 8), std::vector<uint8_t>(8, kFiller));
    }
  }
}

TEST_F(MemoryPatchTest, WritesValuesOfOneTwoAndFourBytes) {
  EXPECT_TRUE(WriteMemory<uint8_t>(kCode + 1, 0x90, true));
  EXPECT_TRUE(WriteMemory<uint16_t>(kCode + 3, 0xBEEF, true));
  EXPECT_TRUE(WriteMemory<uint32_t>(kCode + 6, 0x12345678, true));
  EXPECT_TRUE(MakeRelativeOffset(kCode + 11, kCode + 0x40));
  EXPECT_EQ(ReadBytes(kCode, 16),
            (std::vector<uint8_t>{kFiller, 0x90, kFiller, 0xEF, 0xBE, kFiller, 0x78, 0x56, 0x34,
                                  0x12, kFiller, 0x31, 0, 0, 0, kFiller}));
}

TEST_F(MemoryPatchTest, PatchedPagesKeepTheirProtection) {
  hostsim::SetProtection(kCode, 0x2000, PAGE_EXECUTE_READ);
  ASSERT_EQ(hostsim::PageProtection(kCode), PAGE_EXECUTE_READ);
  EXPECT_TRUE(MakeJmp(kCode + 0x10, 0x00600000));
  EXPECT_TRUE(MakeCall(kCode + 0xFFE, 0x00600000));  // spans both pages
  EXPECT_TRUE(WriteMemory<uint32_t>(kCode + 0x20, 7, true));
  EXPECT_EQ(hostsim::PageProtection(kCode), PAGE_EXECUTE_READ);
  EXPECT_EQ(hostsim::PageProtection(kCode + 0x1000), PAGE_EXECUTE_READ);
  EXPECT_EQ(ReadBytes(kCode + 0x10, 1)[0], 0xE9);
  EXPECT_EQ(ReadBytes(kCode + 0xFFE, 1)[0], 0xE8);
}

// The page stays read-only: a write that was tried anyway would crash here.
TEST_F(MemoryPatchTest, RegionThatCannotBeMadeWritableIsLeftUntouched) {
  hostsim::SetProtection(kCode, 0x1000, PAGE_EXECUTE_READ);
  struct Attempt {
    const char* name;
    bool (*write)();
  };
  const Attempt attempts[] = {
      {"MakeCall", [] { return MakeCall(kCode + 0x10, 0x00600000); }},
      {"MakeJmp", [] { return MakeJmp(kCode + 0x13, 0x00600000); }},
      {"MakeRelativeOffset", [] { return MakeRelativeOffset(kCode + 0x10, 0x00600000); }},
      {"WriteMemory 1", [] { return WriteMemory<uint8_t>(kCode + 0x10, 1, true); }},
      {"WriteMemory 2", [] { return WriteMemory<uint16_t>(kCode + 0x10, 1, true); }},
      {"WriteMemory 4", [] { return WriteMemory<uint32_t>(kCode + 0x10, 1, true); }},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.name);
    standin::FailNext("VirtualProtect");
    EXPECT_FALSE(attempt.write());
    EXPECT_EQ(ReadBytes(kCode, 0x40), std::vector<uint8_t>(0x40, kFiller));
    EXPECT_EQ(hostsim::PageProtection(kCode), PAGE_EXECUTE_READ);
  }
}

TEST_F(MemoryPatchTest, WriteWithoutUnprotectCallsNoVirtualProtect) {
  standin::FailNext("VirtualProtect");
  EXPECT_TRUE(WriteMemory<uint32_t>(kCode, 0xAABBCCDD, false));
  EXPECT_EQ(ReadBytes(kCode, 4), (std::vector<uint8_t>{0xDD, 0xCC, 0xBB, 0xAA}));
  // The planted failure is still pending, so no VirtualProtect was made.
  EXPECT_FALSE(WriteMemory<uint8_t>(kCode + 8, 0, true));
}

TEST(ScopedUnprotectTest, MakesWritableForItsLifetimeAndSizeZeroDoesNothing) {
  hostsim::ResetHostMemory();
  hostsim::SetProtection(kCode, 0x1000, PAGE_READONLY);
  {
    ScopedUnprotect none(kCode, 0);
    EXPECT_FALSE(none.Succeeded());
    EXPECT_EQ(hostsim::PageProtection(kCode), PAGE_READONLY);
  }
  {
    ScopedUnprotect writable(kCode, 4);
    EXPECT_TRUE(writable.Succeeded());
    EXPECT_EQ(hostsim::PageProtection(kCode), PAGE_EXECUTE_READWRITE);
  }
  EXPECT_EQ(hostsim::PageProtection(kCode), PAGE_READONLY);
}

}  // namespace
