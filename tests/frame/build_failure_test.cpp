// A HUD build that runs out of memory part-way, at each object it makes
// (the HUD, every element, every sprite, every texture cache entry): nothing reaches the game's
// EndScene, no HUD is left, nor any texture or sprite of the attempt, and the
// next frame builds the HUD whole. Every C++ allocation of this program goes
// through the allocation hook below, which can be told to fail the n-th
// allocation from now. Only the product's own objects are failed: the
// stand-in's are not made to survive an exception, as Direct3D never throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/frame_driver.h"
#include "hud/hud.h"
#include "render/texture_cache.h"
#include "scripted_game.h"
#include "standin/control.h"
#include "support/allocation_hook.h"
#include "support/small_art.h"
#include "support/temp_folder.h"

namespace {

std::atomic<long> allocations{0};
// The number of the allocation that fails; 0 for none.
std::atomic<long> failing{0};
// While set, the blocks handed out and their sizes, in order, from
// allocation 1 on.
std::atomic<bool> recording{false};
constexpr long kRecorded = 1 << 16;
struct Block {
  const char* start;
  std::size_t size;
};
Block recorded[kRecorded];

void* Allocate(std::size_t size) noexcept {
  const long n = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n == failing.load(std::memory_order_relaxed)) return nullptr;
  void* block = std::malloc(size ? size : 1);
  if (recording.load(std::memory_order_relaxed) && n <= kRecorded)
    recorded[n - 1] = {static_cast<const char*>(block), size};
  return block;
}

class BuildFailure : public testing::Test {
 protected:
  void SetUp() override {
    SetAllocationHook(Allocate);
    // Loading textures is not what is tested.
    ASSERT_TRUE(WriteSampleGameWithSmallArt(folder.path()));
    standin::SetGameFolder(folder.path());
    // The stand-in's call log is the test's, not the product's.
    standin::SetCallLog(false);
    game.redline = 7500;
    game.rpm = 5200;
    game.speed = 96;
    game.gear = 3;
    game.hasBoost = game.hasNos = game.hasNosCount = true;
    CurrentGame = &game;
    lastCarName.clear();
    currentCarHasHud = false;
    textureCache.clear();
    LoadConfig();
    hudConfig.ShowDebugInfo = false;
    device = standin::CreateDevice(320, 180);
  }
  void TearDown() override {
    ReleaseHud(nullptr, nullptr);
    standin::DestroyDevice(device);
    CurrentGame = nullptr;
  }

  // One frame as the game renders it, with allocation number `failAt` of
  // RenderHud failing (0: none).
  void Frame(long failAt) {
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    allocations = 0;
    failing = failAt;
    RenderHud(device);
    failing = 0;
    EXPECT_EQ(device->EndScene(), D3D_OK);
  }

  TempFolder folder;
  ScriptedGame game;
  IDirect3DDevice9* device = nullptr;
};

// Every object of a built HUD: the HUD, its elements, the readouts' digits,
// each element's sprites, and the texture cache's entries.
std::vector<const void*> ObjectsOf(const HUD& hud) {
  std::vector<const void*> objects = {&hud};
  auto add = [&](const void* object) {
    if (object) objects.push_back(object);
  };
  for (const HUD_Gauge* g : {hud.tachometerGauge, hud.speedometerGauge, hud.boostGauge,
                             hud.nosGauge, hud.speedbreakGauge}) {
    add(g);
    if (!g) continue;
    for (const void* sprite :
         std::initializer_list<const void*>{g->numbersSprite, g->arrowSprite, g->backgroundSprite,
                                            g->numbersMaskedSprite, g->arrowMaskedSprite})
      add(sprite);
  }
  for (const HUD_Liniar* l : {hud.tachometerLiniar, hud.nosLiniar, hud.speedbreakLiniar}) {
    add(l);
    if (l) {
      add(l->filledSprite);
      add(l->backgroundSprite);
    }
  }
  std::vector<const HUD_Digit*> digits = {hud.gear, hud.nosCount};
  if (hud.tachometerDigital) {
    add(hud.tachometerDigital);
    digits.insert(digits.end(), std::begin(hud.tachometerDigital->digits),
                  std::end(hud.tachometerDigital->digits));
  }
  if (hud.speedometerDigital) {
    add(hud.speedometerDigital);
    digits.insert(digits.end(), std::begin(hud.speedometerDigital->digits),
                  std::end(hud.speedometerDigital->digits));
  }
  for (const HUD_Digit* d : digits) {
    add(d);
    if (d) add(d->sprite);
  }
  add(hud.background);
  if (hud.background) add(hud.background->sprite);
  add(hud.units);
  if (hud.units) add(hud.units->sprite);
  add(hud.shiftIcon);
  if (hud.shiftIcon) add(hud.shiftIcon->sprite);
  for (const auto& entry : textureCache) add(&entry);
  return objects;
}

TEST_F(BuildFailure, RunningOutOfMemoryAtAnyObjectOfTheBuildLeavesNothing) {
  // The first build also makes what the stand-in keeps for good; the second
  // shows which of its allocations are the HUD's objects, as every later
  // build makes them.
  Frame(0);
  ReleaseHud(nullptr, nullptr);
  recording = true;
  Frame(0);
  recording = false;
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(hud->shiftIcon, nullptr);
  std::vector<long> objectAllocations;
  const long made = std::min(allocations.load(), kRecorded);
  for (const void* object : ObjectsOf(*hud)) {
    const char* at = static_cast<const char*>(object);
    // The latest block there: an earlier one may have been freed and its
    // memory handed out again.
    long n = made;
    while (n > 0 &&
           !(at >= recorded[n - 1].start && at < recorded[n - 1].start + recorded[n - 1].size))
      --n;
    ASSERT_GT(n, 0);
    objectAllocations.push_back(n);
  }
  std::sort(objectAllocations.begin(), objectAllocations.end());
  // The HUD, fifteen elements, seven readout digits, their sprites and
  // textures.
  ASSERT_GT(objectAllocations.size(), 60u);
  ReleaseHud(nullptr, nullptr);
  ASSERT_TRUE(standin::MessageBoxes().empty());
  ASSERT_EQ(standin::Live(), (standin::LiveObjects{0, 0, 0, 0}));

  for (const long failAt : objectAllocations) {
    SCOPED_TRACE(testing::Message() << "allocation " << failAt);
    Frame(failAt);
    EXPECT_EQ(hud, nullptr);
    EXPECT_EQ(standin::Live().textures, 0);
    EXPECT_EQ(standin::Live().sprites, 0);
    EXPECT_TRUE(textureCache.empty());
    EXPECT_TRUE(standin::MessageBoxes().empty());

    // The next frame builds the HUD whole and draws it.
    Frame(0);
    ASSERT_NE(hud, nullptr);
    EXPECT_NE(hud->shiftIcon, nullptr);
    ReleaseHud(nullptr, nullptr);
    EXPECT_EQ(standin::Live(), (standin::LiveObjects{0, 0, 0, 0}));
    EXPECT_EQ(standin::OverReleases(), 0);
  }
}

}  // namespace
