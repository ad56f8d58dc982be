// The copy of a method's first instructions, run from a known state of the
// registers and the stack: at the point where the method goes on past them,
// every register, the flags and the stack are as the method's own
// instructions leave them, with the method's first bytes overwritten by a
// hook's jump and the rest of the instruction they end in by traps, as
// hooks leave them.
#include "hook/prologue_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/host_memory_x86.h"

// What the code left when it reached dwpc_Capture.
struct CpuState {
  uint32_t eax, ecx, edx, ebx, esp, ebp, esi, edi, flags;
  uint32_t stack[8];  // from esp up

  bool operator==(const CpuState&) const = default;
};

extern "C" {
CpuState dwpc_captured;
uint32_t dwpc_start[8];  // eax, ecx, edx, ebx, (esp), ebp, esi, edi
uint32_t dwpc_stackTop;  // the esp the code starts with
uint32_t dwpc_testEsp;
uint32_t dwpc_code;
// Runs the code at dwpc_code from the registers above, with the flags
// 0x283 (CF, SF), until it jumps or calls to dwpc_Capture.
void dwpc_RunFrom();
void dwpc_Capture();
}

asm(R"(
  .text
  .globl dwpc_RunFrom
dwpc_RunFrom:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  pushl $0x283
  popfl
  movl %esp, dwpc_testEsp
  movl dwpc_stackTop, %esp
  movl dwpc_start+0, %eax
  movl dwpc_start+4, %ecx
  movl dwpc_start+8, %edx
  movl dwpc_start+12, %ebx
  movl dwpc_start+20, %ebp
  movl dwpc_start+24, %esi
  movl dwpc_start+28, %edi
  jmp *dwpc_code
  .globl dwpc_Capture
dwpc_Capture:
  movl %eax, dwpc_captured+0
  movl %ecx, dwpc_captured+4
  movl %edx, dwpc_captured+8
  movl %ebx, dwpc_captured+12
  movl %esp, dwpc_captured+16
  movl %ebp, dwpc_captured+20
  movl %esi, dwpc_captured+24
  movl %edi, dwpc_captured+28
  pushfl
  popl dwpc_captured+32
  movl $0, %ecx
1:
  movl (%esp,%ecx,4), %eax
  movl %eax, dwpc_captured+36(,%ecx,4)
  incl %ecx
  cmpl $8, %ecx
  jne 1b
  movl dwpc_testEsp, %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");

namespace PeriscopeInternals {
namespace {

constexpr uint32_t kCode = 0x00500000;

alignas(8) uint32_t testStack[512];

uint32_t Address(const void* code) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(code));
}

// The state that the code at `code` leaves at dwpc_Capture, from a stack of
// distinct words whose top is 4 mod 8 (so that aligning it moves it).
CpuState RunToCapture(uint32_t code) {
  for (uint32_t i = 0; i < 512; ++i) testStack[i] = 0x5A000000 + i;
  const uint32_t start[8] = {0xA0A0A0A0, 0xC1C1C1C1, 0xD2D2D2D2, 0xB3B3B3B3,
                             0,          0xB5B5B5B5, 0x56565656, 0xD7D7D7D7};
  std::memcpy(dwpc_start, start, sizeof start);
  dwpc_stackTop = Address(&testStack[257]);
  dwpc_code = code;
  dwpc_captured = {};
  dwpc_RunFrom();
  return dwpc_captured;
}

std::vector<uint8_t> Rel32(uint32_t from, uint32_t to) {
  const uint32_t d = to - (from + 5);
  return {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
}

// The prologues of real implementations, and the forms they are made of.
// A method is the row's bytes, then a jump to dwpc_Capture, unless the row
// branches there itself (`branch`: the offset of its jmp or call rel32,
// aimed at dwpc_Capture). `whole`: how far the instructions that begin in
// the first five bytes reach.
struct Row {
  const char* name;
  std::vector<uint8_t> bytes;
  size_t whole;
  int branch = -1;
};

std::vector<uint8_t> WithBranch(std::vector<uint8_t> head, uint8_t opcode, uint32_t at) {
  head.push_back(opcode);
  const std::vector<uint8_t> rel = Rel32(at + static_cast<uint32_t>(head.size()) - 1,
                                         Address(reinterpret_cast<const void*>(&dwpc_Capture)));
  head.insert(head.end(), rel.begin(), rel.end());
  return head;
}

TEST(PrologueCopyTest, CopiesRunAsTheMethodsOwnInstructions) {
  hostsim::ResetHostMemory();
  std::vector<Row> rows = {
      {"Wine's EndScene and Reset (hot-patch)", {0x8B, 0xFF, 0x55, 0x8B, 0xEC}, 5},
      {"Wine's BeginScene", {0x55, 0x89, 0xE5, 0x56, 0x53}, 5},
      {"DXVK's EndScene and Reset",
       {0x8D, 0x4C, 0x24, 0x04, 0x83, 0xE4, 0xF8, 0xFF, 0x71, 0xFC},
       7},
      {"DXVK's BeginScene", {0x57, 0x56, 0x53, 0x8B, 0x5C, 0x24, 0x10}, 7},
      {"frame with locals, sub esp,imm8", {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x18}, 6},
      {"frame with locals, sub esp,imm32", {0x55, 0x8B, 0xEC, 0x81, 0xEC, 0x00, 0x01, 0, 0}, 9},
      {"push [esp+8]; push ebx", {0xFF, 0x74, 0x24, 0x08, 0x53}, 5},
      {"mov ecx,esp; and esp,-16; push [ecx+4]",
       {0x8B, 0xCC, 0x83, 0xE4, 0xF0, 0xFF, 0x71, 0x04},
       5},
      {"lea eax,[esp+12]; mov [eax],edi", {0x8D, 0x44, 0x24, 0x0C, 0x89, 0x38}, 6},
      {"lea eax,[ebp+256]", {0x8D, 0x85, 0x00, 0x01, 0x00, 0x00}, 6},
      {"push ebp; lea eax,[ecx*4+0x1000], no base",
       {0x55, 0x8D, 0x04, 0x8D, 0x00, 0x10, 0x00, 0x00},
       8},
  };
  // Rows that branch are made at their address.
  struct BranchRow {
    const char* name;
    std::vector<uint8_t> head;
    uint8_t opcode;
  };
  const BranchRow branches[] = {
      {"another hook's jmp rel32", {}, 0xE9},
      {"push ebp; call rel32", {0x55}, 0xE8},
      {"mov edi,edi; push esi; call rel32", {0x8B, 0xFF, 0x56}, 0xE8},
      {"push ebp; mov ebp,esp; jmp rel32", {0x55, 0x8B, 0xEC}, 0xE9},
  };
  const uint32_t firstBranch = static_cast<uint32_t>(rows.size());
  for (const BranchRow& branch : branches) {
    const uint32_t at = kCode + 0x40 * static_cast<uint32_t>(rows.size());
    const int offset = static_cast<int>(branch.head.size());
    rows.push_back(
        {branch.name, WithBranch(branch.head, branch.opcode, at), branch.head.size() + 5, offset});
  }

  for (uint32_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    // Some rows start at an odd address.
    const uint32_t method = kCode + 0x40 * i + (i < firstBranch ? i % 4 : 0);
    hostsim::WriteBytes(method, row.bytes.data(), row.bytes.size());
    if (row.branch < 0)
      hostsim::CodeWriter(method + static_cast<uint32_t>(row.bytes.size()))
          .Jmp(Address(reinterpret_cast<const void*>(&dwpc_Capture)));
    const CpuState original = RunToCapture(method);
    EXPECT_NE(original, CpuState{});

    uint8_t prologue[5];
    uint8_t following[kFollowingBytes];
    std::memcpy(prologue, hostsim::ReadBytes(method, 5).data(), 5);
    std::memcpy(following, hostsim::ReadBytes(method + 5, kFollowingBytes).data(), kFollowingBytes);
    // A hook's jump (to traps) and traps over the rest of the instructions.
    const uint32_t traps = kCode + 0x3000;
    hostsim::WriteBytes(traps, std::vector<uint8_t>(16, 0xCC).data(), 16);
    hostsim::CodeWriter(method).Jmp(traps);
    hostsim::WriteBytes(method + 5, std::vector<uint8_t>(row.whole - 5, 0xCC).data(),
                        row.whole - 5);

    MethodEntry entry{};
    ASSERT_TRUE(
        EntryPastPrologue(prologue, following, reinterpret_cast<void*>(uintptr_t{method}), entry));
    EXPECT_EQ(RunToCapture(Address(entry.code)), original);
    // Made once for the same bytes.
    MethodEntry again{};
    ASSERT_TRUE(
        EntryPastPrologue(prologue, following, reinterpret_cast<void*>(uintptr_t{method}), again));
    EXPECT_EQ(again.code, entry.code);
  }
}

// Instructions not known to run the same elsewhere make no copy.
TEST(PrologueCopyTest, UnknownInstructionsMakeNoCopy) {
  struct Row {
    const char* name;
    uint8_t prologue[5];
  };
  const Row rows[] = {
      {"mov eax,[abs32]", {0xA1, 0x00, 0x10, 0x50, 0x00}},
      {"jmp rel8", {0xEB, 0x03, 0x90, 0x90, 0x90}},
      {"push ebp; call [abs32]", {0x55, 0xFF, 0x15, 0x00, 0x10}},
      {"push ebp; jmp [eax]", {0x55, 0xFF, 0x20, 0x90, 0x90}},
      {"push ebp; lea with a register operand", {0x55, 0x8D, 0xC0, 0x90, 0x90}},
      {"push -1; push imm32", {0x6A, 0xFF, 0x68, 0x00, 0x10}},
  };
  const uint8_t following[kFollowingBytes] = {0x90, 0x90, 0x90, 0x90, 0x90, 0x90,
                                              0x90, 0x90, 0x90, 0x90, 0x90};
  for (const Row& row : rows) {
    MethodEntry entry{nullptr};
    EXPECT_FALSE(EntryPastPrologue(row.prologue, following,
                                   reinterpret_cast<void*>(uintptr_t{kCode}), entry))
        << row.name;
    EXPECT_EQ(entry.code, nullptr) << row.name;
  }
}

}  // namespace
}  // namespace PeriscopeInternals
