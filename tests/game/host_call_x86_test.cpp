// The host conventions against small host functions written as machine code
// at fixed addresses, and pointer-chain reads of host data.
#include "game/host_call_x86.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "game/host_memory_x86.h"
#include "support/host_memory_x86.h"

namespace {

using hostsim::CodeWriter;
using hostsim::Peek;
using hostsim::Poke;
namespace Host = Game::Host;

constexpr uint32_t kFunction = 0x00401000;
// What the host functions saw: ECX, the stack arguments, the result
// variable's value on entry.
constexpr uint32_t kSeenEcx = 0x00900000;
constexpr uint32_t kSeenFirst = 0x00900004;
constexpr uint32_t kSeenSecond = 0x00900008;
constexpr uint32_t kSeenInitial = 0x0090000C;
constexpr uint32_t kConstant = 0x00900010;

class HostCallTest : public testing::Test {
 protected:
  void SetUp() override {
    hostsim::ResetHostMemory();
    for (uint32_t seen : {kSeenEcx, kSeenFirst, kSeenSecond, kSeenInitial})
      Poke<uint32_t>(seen, 0xDEADBEEF);
  }

  // Records ECX and the first `arguments` stack arguments (EAX is lost).
  static CodeWriter HostFunction(int arguments) {
    CodeWriter code(kFunction);
    code.StoreEcx(kSeenEcx);
    if (arguments > 0) code.LoadEaxFromStack(4).StoreEax(kSeenFirst);
    if (arguments > 1) code.LoadEaxFromStack(8).StoreEax(kSeenSecond);
    return code;
  }

  // An out-call target: stores the result variable's value on entry, writes
  // `value` into it and returns `eax`, whose low byte is the flag.
  static void WriteOutCallFunction(uint32_t value, uint32_t eax) {
    HostFunction(2)
        .LoadEaxFromStack(4)
        .Bytes({0x8B, 0x08})  // mov ecx, [eax]
        .StoreEcx(kSeenInitial)
        .StoreAtEax(value)
        .MovEax(eax)
        .Ret(8);
  }
};

TEST_F(HostCallTest, OutCallPassesResultAddressAndZeroWithEcxClear) {
  WriteOutCallFunction(std::bit_cast<uint32_t>(0.75f), 0xABCDEF01);
  Host::OutCallResult<float> result = Host::OutCall<float>(kFunction);
  EXPECT_EQ(result.value, 0.75f);
  EXPECT_TRUE(result.flag);
  EXPECT_EQ(Peek<uint32_t>(kSeenEcx), 0u);
  EXPECT_EQ(Peek<uint32_t>(kSeenSecond), 0u);
  EXPECT_EQ(Peek<uint32_t>(kSeenInitial), 0u);
}

// Only AL carries the flag: the rest of EAX is whatever the host left there.
TEST_F(HostCallTest, OutCallFlagIsAlOnly) {
  WriteOutCallFunction(static_cast<uint32_t>(-7), 0xFFFFFF00);
  Host::OutCallResult<int> result = Host::OutCall<int>(kFunction);
  EXPECT_EQ(result.value, -7);
  EXPECT_FALSE(result.flag);
}

TEST_F(HostCallTest, MemberCallPassesObjectInEcxAndArgumentsInOrder) {
  int object = 0;
  HostFunction(2).MovEax(0xCAFEBABE).Ret(8);
  uint32_t result = Host::MemberCall<uint32_t>(kFunction, &object, 0x11u, 0x22u);
  EXPECT_EQ(result, 0xCAFEBABEu);
  EXPECT_EQ(Peek<uint32_t>(kSeenEcx), reinterpret_cast<uintptr_t>(&object));
  EXPECT_EQ(Peek<uint32_t>(kSeenFirst), 0x11u);
  EXPECT_EQ(Peek<uint32_t>(kSeenSecond), 0x22u);
}

TEST_F(HostCallTest, MemberCallReturnsSixtyFourBitsInEdxEax) {
  HostFunction(1).MovEax(0x89ABCDEF).MovEdx(0x01234567).Ret(4);
  uint64_t result = Host::MemberCall<uint64_t>(kFunction, reinterpret_cast<void*>(0x1234), 5u);
  EXPECT_EQ(result, 0x0123456789ABCDEFull);
  EXPECT_EQ(Peek<uint32_t>(kSeenEcx), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(kSeenFirst), 5u);
}

// A float stack argument, the result on the x87 stack.
TEST_F(HostCallTest, MemberCallTakesFloatAndReturnsOnX87Stack) {
  Poke<float>(kConstant, 0.5f);
  CodeWriter(kFunction).StoreEcx(kSeenEcx).LoadFloatFromStack(4).MultiplyFloat(kConstant).Ret(4);
  EXPECT_EQ(Host::MemberCall<double>(kFunction, reinterpret_cast<void*>(0x40), 3.0f), 1.5);
  EXPECT_EQ(Host::MemberCall<float>(kFunction, reinterpret_cast<void*>(0x40), -2.0f), -1.0f);
  EXPECT_EQ(Peek<uint32_t>(kSeenEcx), 0x40u);
}

TEST_F(HostCallTest, MemberCallFlagResultIsAlOnly) {
  HostFunction(0).MovEax(0x12345600).Ret();
  EXPECT_EQ(Host::MemberCall<uint8_t>(kFunction, nullptr), 0);
  HostFunction(0).MovEax(0xFFFFFF02).Ret();
  EXPECT_EQ(Host::MemberCall<uint8_t>(kFunction, nullptr), 2);
}

TEST_F(HostCallTest, PlainCallWithStackArguments) {
  // Writes 1 into the int whose address it gets.
  int32_t metric = 0;
  CodeWriter(kFunction).LoadEaxFromStack(4).StoreAtEax(1).Ret(4);
  Host::PlainCall<void>(kFunction, &metric);
  EXPECT_EQ(metric, 1);

  HostFunction(2).MovEax(0x00000001).MovEdx(0x80000000).Ret(8);
  EXPECT_EQ((Host::PlainCall<uint64_t>(kFunction, 7u, 9u)), 0x8000000000000001ull);
  EXPECT_EQ(Peek<uint32_t>(kSeenFirst), 7u);
  EXPECT_EQ(Peek<uint32_t>(kSeenSecond), 9u);

  CodeWriter(kFunction).MovEax(0xFFFFFF01).Ret();
  EXPECT_EQ(Host::PlainCall<uint8_t>(kFunction), 1);
}

// Host data: [0x00A00000] -> 0x00A10000, [0x00A10000 + 0x2C4] -> 0x00A20000,
// fields at 0x00A20000 + offset.
class HostMemoryTest : public testing::Test {
 protected:
  static constexpr uint32_t kBase = 0x00A00000;
  static constexpr uint32_t kCar = 0x00A20000;

  void SetUp() override {
    hostsim::ResetHostMemory();
    Poke<uint32_t>(kBase, 0x00A10000);
    Poke<uint32_t>(0x00A10000 + 0x2C4, kCar);
    Poke<float>(kCar + 0x54, 6150.0f);
    Poke<int32_t>(kCar + 0x60, -1);
    Poke<uint8_t>(kCar + 0x65, 2);
    Poke<float>(kCar + 0x71, 12.5f);  // not aligned
    Poke<uint32_t>(kCar + 0x80, 0x00A30000);
    hostsim::WriteText(0x00A30000, "Drifter");
  }
};

// What ReadText leaves in a string that held an earlier name.
std::string Text(std::initializer_list<uint32_t> chain) {
  std::string text = "an earlier car";
  Host::ReadText(chain, text);
  return text;
}

TEST_F(HostMemoryTest, ReadsFieldsAtTheEndOfAChain) {
  EXPECT_EQ(Host::ReadFloat({kBase, 0x2C4, 0x54}), 6150.0f);
  EXPECT_EQ(Host::ReadInt({kBase, 0x2C4, 0x60}), -1);
  EXPECT_TRUE(Host::ReadFlag({kBase, 0x2C4, 0x65}));
  EXPECT_FALSE(Host::ReadFlag({kBase, 0x2C4, 0x66}));
  EXPECT_EQ(Host::ReadFloat({kBase, 0x2C4, 0x71}), 12.5f);
  EXPECT_EQ(Text({kBase, 0x2C4, 0x80, 0x0}), "Drifter");
  // A plain address is a direct read.
  EXPECT_EQ(Host::ReadFloat({kCar + 0x54}), 6150.0f);
}

TEST_F(HostMemoryTest, BrokenChainGivesNeutralValues) {
  Poke<uint32_t>(0x00A10000 + 0x2C4, 0);
  EXPECT_EQ(Host::ReadFloat({kBase, 0x2C4, 0x54}), 0.0f);
  EXPECT_EQ(Host::ReadInt({kBase, 0x2C4, 0x60}), 0);
  EXPECT_FALSE(Host::ReadFlag({kBase, 0x2C4, 0x65}));
  EXPECT_EQ(Text({kBase, 0x2C4, 0x80, 0x0}), "");
  Poke<uint32_t>(kBase, 0);
  EXPECT_EQ(Text({kBase, 0x10}), "");
}

// The text runs up to an unreadable page without a terminator: the copy
// stops at the bound instead of faulting on the page.
TEST_F(HostMemoryTest, TextIsBoundedWhenTheTerminatorIsMissing) {
  constexpr uint32_t kGuard = 0x00B01000;
  const uint32_t text = kGuard - Host::kMaxTextBytes;
  std::string letters(Host::kMaxTextBytes, 'A');
  hostsim::WriteBytes(text, letters.data(), letters.size());
  hostsim::SetProtection(kGuard, 0x1000, PAGE_NOACCESS);
  EXPECT_EQ(Text({text}), letters);

  hostsim::WriteBytes(text + 255, {0});
  EXPECT_EQ(Text({text}), std::string(255, 'A'));
}

}  // namespace
