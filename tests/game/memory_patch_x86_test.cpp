// The adapters' patches of host code at the host's fixed addresses.
#include "game/memory_patch_x86.h"

#include <gtest/gtest.h>

#include <vector>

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
    // Host code as the game's loader leaves it.
    hostsim::SetProtection(kCode, 0x2000, PAGE_EXECUTE_READ);
  }
};

std::vector<uint8_t> Instruction(uint8_t opcode, uint32_t address, uint32_t destination) {
  uint32_t d = destination - (address + 5);
  return {opcode, uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
}

// A call site redirected forward into the plug-in or back into the host, and
// five bytes of host code replaced by a jump, one of them across two pages:
// the five bytes change, nothing around them, and the code is read-only
// again afterwards.
TEST_F(MemoryPatchTest, CallAndJumpOverwriteFiveBytesOfReadOnlyCode) {
  struct Case {
    const char* name;
    bool (*patch)(uintptr_t, uintptr_t);
    uint8_t opcode;
    uint32_t address;
    uint32_t destination;
  };
  const Case cases[] = {
      {"call forward", MakeCall, 0xE8, kCode + 0x10, 0x10001000},
      {"call backward", MakeCall, 0xE8, kCode + 0x25, 0x00401000},
      {"jump forward", MakeJmp, 0xE9, kCode + 0x43, 0x10002000},
      {"jump across pages", MakeJmp, 0xE9, kCode + 0xFFD, 0x00401000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EXPECT_TRUE(c.patch(c.address, c.destination));
    EXPECT_EQ(ReadBytes(c.address, 5), Instruction(c.opcode, c.address, c.destination));
    EXPECT_EQ(ReadBytes(c.address - 8, 8), std::vector<uint8_t>(8, kFiller));
    EXPECT_EQ(ReadBytes(c.address + 5, 8), std::vector<uint8_t>(8, kFiller));
    EXPECT_EQ(hostsim::PageProtection(kCode), DWORD(PAGE_EXECUTE_READ));
    EXPECT_EQ(hostsim::PageProtection(kCode + 0x1000), DWORD(PAGE_EXECUTE_READ));
  }
}

// The page stays read-only: a write that was tried anyway would crash here.
TEST_F(MemoryPatchTest, CodeThatCannotBeMadeWritableIsLeftUntouched) {
  for (auto patch : {MakeCall, MakeJmp}) {
    standin::FailNext("VirtualProtect");
    EXPECT_FALSE(patch(kCode + 0x10, 0x00600000));
    EXPECT_EQ(ReadBytes(kCode, 0x40), std::vector<uint8_t>(0x40, kFiller));
    EXPECT_EQ(hostsim::PageProtection(kCode), DWORD(PAGE_EXECUTE_READ));
  }
}

}  // namespace
