#include "game/adapter_helpers.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

#include "game/base_game.h"
#include "scripted_game.h"

namespace {

// Host addresses are 32-bit; a page at a fixed low address gives the test
// such addresses in the 64-bit build too.
class LowPage {
 public:
  static constexpr uint32_t kBase = 0x30000000;
  LowPage() {
    void* p = mmap(reinterpret_cast<void*>(uintptr_t{kBase}), 4096, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    ok_ = p == reinterpret_cast<void*>(uintptr_t{kBase});
  }
  ~LowPage() {
    if (ok_) munmap(reinterpret_cast<void*>(uintptr_t{kBase}), 4096);
  }
  bool ok() const { return ok_; }
  void Put(uint32_t address, uint32_t value) {
    std::memcpy(reinterpret_cast<void*>(uintptr_t{address}), &value, 4);
  }

 private:
  bool ok_ = false;
};

TEST(ResolvePointerChain, FollowsEveryLinkAndReturnsTheLastAddressUnread) {
  LowPage page;
  ASSERT_TRUE(page.ok());
  const uint32_t base = LowPage::kBase;
  page.Put(base, base + 0x100);                  // [base] -> object
  page.Put(base + 0x100 + 0x2C4, base + 0x200);  // [object + 0x2C4] -> inner
  const uint32_t chain[] = {base, 0x2C4, 0x54};
  EXPECT_EQ(ResolvePointerChain(chain, 3), reinterpret_cast<void*>(uintptr_t{base + 0x254}));
  EXPECT_EQ(ResolvePointerChain(chain, 2), reinterpret_cast<void*>(uintptr_t{base + 0x3C4}));
}

TEST(ResolvePointerChain, StopsAtAZeroLink) {
  LowPage page;
  ASSERT_TRUE(page.ok());
  const uint32_t base = LowPage::kBase;
  page.Put(base, 0);
  const uint32_t chain[] = {base, 0x10};
  EXPECT_EQ(ResolvePointerChain(chain, 2), nullptr);

  page.Put(base, base + 0x100);  // second link lands on a zero
  const uint32_t longer[] = {base, 0x40, 0x8};
  EXPECT_EQ(ResolvePointerChain(longer, 3), nullptr);

  const uint32_t nullStart[] = {0, 0x10};
  EXPECT_EQ(ResolvePointerChain(nullStart, 2), nullptr);
}

TEST(ResolvePointerChain, ASingleLinkIsTheStartAddressItself) {
  // Not read: the address need not be mapped.
  const uint32_t chain[] = {0x00ABCDEF};
  EXPECT_EQ(ResolvePointerChain(chain, 1), reinterpret_cast<void*>(uintptr_t{0x00ABCDEF}));
}

TEST(Bits, TestAndClearIncludingTheHighHalfOfSixtyFourBits) {
  uint64_t wide = (uint64_t{1} << 40) | 1;
  EXPECT_TRUE(TestBit64(wide, 40));
  EXPECT_TRUE(TestBit64(wide, 0));
  EXPECT_FALSE(TestBit64(wide, 8));
  ClearBit64(wide, 40);
  EXPECT_EQ(wide, 1u);

  uint32_t narrow = 0x80000010;
  EXPECT_TRUE(TestBit32(narrow, 31));
  EXPECT_TRUE(TestBit32(narrow, 4));
  EXPECT_FALSE(TestBit32(narrow, 5));
  ClearBit32(narrow, 31);
  EXPECT_EQ(narrow, 0x10u);
  ClearBit32(narrow, 32);
  EXPECT_EQ(narrow, 0x10u);
  EXPECT_FALSE(TestBit32(0xFFFFFFFF, 32));
}

TEST(ToDisplaySpeed, UsesTheGamesUnits) {
  ScriptedGame game;
  CurrentGame = &game;
  game.metric = true;
  EXPECT_FLOAT_EQ(ToDisplaySpeed(10), 36.0f);
  game.metric = false;
  EXPECT_EQ(ToDisplaySpeed(10), 10 * 2.23699f);
  CurrentGame = nullptr;
}

TEST(BaseGame, DefaultsOfTheEditionsThatHaveNoSuchData) {
  ScriptedGame game;
  Game::BaseGame& base = game;
  EXPECT_EQ(base.Game::BaseGame::GetShakeFactor(), 0.0f);
  EXPECT_EQ(base.Game::BaseGame::GetNosCount(), 0);
  EXPECT_FALSE(base.Game::BaseGame::HasNosCount());
  EXPECT_TRUE(base.Game::BaseGame::HasSpeedbreaker());
}

}  // namespace
