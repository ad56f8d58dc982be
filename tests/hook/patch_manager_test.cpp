// The one way code is rewritten in place: the patch manager's protection
// bookkeeping and its five-byte writes, on real pages at fixed addresses.
#include "hook/patch_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "standin/control.h"
#include "support/host_memory_x86.h"

namespace PeriscopeInternals {
namespace {

using hostsim::ReadBytes;

constexpr uint32_t kCode = 0x00500000;
constexpr uint8_t kFiller = 0xCC;

void* At(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

class PatchManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    hostsim::ResetHostMemory();
    std::vector<uint8_t> filler(0x2000, kFiller);
    hostsim::WriteBytes(kCode, filler.data(), filler.size());
  }

  PatchManager& patches = ThePatchManager();
};

std::vector<uint8_t> Instruction(uint8_t opcode, uint32_t address, uint32_t destination) {
  uint32_t d = destination - (address + 5);
  return {opcode, uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
}

// Every position within an eight-byte block (one locked store, or the
// jump-to-self sequence from offset 4 on), forward and backward, and across
// a page boundary: the five bytes and nothing around them.
TEST_F(PatchManagerTest, JumpAndCallLeaveOpcodeAndDisplacementOnly) {
  struct Case {
    uint32_t address;
    uint32_t destination;
  };
  std::vector<Case> cases;
  for (uint32_t offset = 0; offset < 8; ++offset) {
    cases.push_back({kCode + 0x100 + offset, 0x00C01234});
    cases.push_back({kCode + 0x100 + offset, 0x00401000});
  }
  cases.push_back({kCode + 0xFFD, 0x00500000});
  for (const Case& c : cases) {
    for (uint8_t opcode : {0xE8, 0xE9}) {
      SCOPED_TRACE(testing::Message() << std::hex << "op " << int(opcode) << " at " << c.address
                                      << " to " << c.destination);
      SetUp();
      bool written = opcode == 0xE8 ? patches.WriteCall(At(c.address), At(c.destination))
                                    : patches.WriteJump(At(c.address), At(c.destination));
      EXPECT_TRUE(written);
      EXPECT_EQ(ReadBytes(c.address, 5), Instruction(opcode, c.address, c.destination));
      EXPECT_EQ(ReadBytes(c.address - 8, 8), std::vector<uint8_t>(8, kFiller));
      EXPECT_EQ(ReadBytes(c.address + 5, 8), std::vector<uint8_t>(8, kFiller));
    }
  }
}

// Each write makes the code writable for its own length only: read-only
// code is read-only again afterwards, on both pages of a write that spans
// them, and nothing stays remembered.
TEST_F(PatchManagerTest, WrittenPagesKeepTheirProtection) {
  hostsim::SetProtection(kCode, 0x2000, PAGE_EXECUTE_READ);
  const uint8_t code[5] = {0x90, 0x90, 0x90, 0x90, 0xC3};
  EXPECT_TRUE(patches.WriteJump(At(kCode + 0x10), At(0x00600000)));
  EXPECT_TRUE(patches.WriteCall(At(kCode + 0xFFE), At(0x00600000)));
  EXPECT_TRUE(patches.WriteCode(At(kCode + 0x20), code));
  EXPECT_EQ(hostsim::PageProtection(kCode), DWORD(PAGE_EXECUTE_READ));
  EXPECT_EQ(hostsim::PageProtection(kCode + 0x1000), DWORD(PAGE_EXECUTE_READ));
  EXPECT_TRUE(patches.unprotectedRegions.empty());
  EXPECT_EQ(ReadBytes(kCode + 0x10, 1)[0], 0xE9);
  EXPECT_EQ(ReadBytes(kCode + 0xFFE, 1)[0], 0xE8);
  EXPECT_EQ(ReadBytes(kCode + 0x20, 5), std::vector<uint8_t>(code, code + 5));
}

// The page stays read-only: a write that was tried anyway would crash here.
TEST_F(PatchManagerTest, CodeThatCannotBeMadeWritableIsLeftUntouched) {
  hostsim::SetProtection(kCode, 0x1000, PAGE_EXECUTE_READ);
  struct Attempt {
    const char* name;
    bool (*write)(PatchManager&);
  };
  static const uint8_t kNops[5] = {0x90, 0x90, 0x90, 0x90, 0x90};
  const Attempt attempts[] = {
      {"WriteJump", [](PatchManager& p) { return p.WriteJump(At(kCode + 0x13), At(0x00600000)); }},
      {"WriteCall", [](PatchManager& p) { return p.WriteCall(At(kCode + 0x10), At(0x00600000)); }},
      {"WriteCode", [](PatchManager& p) { return p.WriteCode(At(kCode + 0x18), kNops); }},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.name);
    standin::FailNext("VirtualProtect");
    EXPECT_FALSE(attempt.write(patches));
    EXPECT_EQ(ReadBytes(kCode, 0x40), std::vector<uint8_t>(0x40, kFiller));
    EXPECT_EQ(hostsim::PageProtection(kCode), DWORD(PAGE_EXECUTE_READ));
    EXPECT_TRUE(patches.unprotectedRegions.empty());
  }
}

// Unprotect remembers what each address had; Reprotect restores that region
// alone and forgets it, and leaves an address it does not know alone.
TEST_F(PatchManagerTest, ReprotectRestoresWhatUnprotectRemembered) {
  hostsim::SetProtection(kCode, 0x2000, PAGE_READONLY);
  ASSERT_TRUE(patches.Unprotect(At(kCode + 0x1010), 5));
  ASSERT_TRUE(patches.Unprotect(At(kCode + 0x20), 4));
  EXPECT_EQ(hostsim::PageProtection(kCode), DWORD(PAGE_EXECUTE_READWRITE));
  EXPECT_EQ(hostsim::PageProtection(kCode + 0x1000), DWORD(PAGE_EXECUTE_READWRITE));
  ASSERT_EQ(patches.unprotectedRegions.size(), 2u);
  EXPECT_EQ(patches.unprotectedRegions.at(kCode + 0x20).protection, DWORD(PAGE_READONLY));
  EXPECT_EQ(patches.unprotectedRegions.at(kCode + 0x20).size, 4u);

  patches.Reprotect(At(kCode + 0x800));
  EXPECT_EQ(hostsim::PageProtection(kCode), DWORD(PAGE_EXECUTE_READWRITE));
  EXPECT_EQ(patches.unprotectedRegions.size(), 2u);

  patches.Reprotect(At(kCode + 0x20));
  EXPECT_EQ(hostsim::PageProtection(kCode), DWORD(PAGE_READONLY));
  EXPECT_EQ(hostsim::PageProtection(kCode + 0x1000), DWORD(PAGE_EXECUTE_READWRITE));
  patches.Reprotect(At(kCode + 0x1010));
  EXPECT_EQ(hostsim::PageProtection(kCode + 0x1000), DWORD(PAGE_READONLY));
  EXPECT_TRUE(patches.unprotectedRegions.empty());

  // A refused unprotection remembers nothing.
  standin::FailNext("VirtualProtect");
  EXPECT_FALSE(patches.Unprotect(At(kCode), 5));
  EXPECT_TRUE(patches.unprotectedRegions.empty());
}

}  // namespace
}  // namespace PeriscopeInternals
