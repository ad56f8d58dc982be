#include "render/circle_sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "standin/control.h"
#include "support/mask_reference.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;

constexpr D3DCOLOR kIn = 0xFFFFFFFF;
constexpr D3DCOLOR kOut = 0x00000000;
constexpr uint32_t kUntouched = 0xDEADBEEF;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A mask in plain memory, rows `pitch` bytes apart.
struct MaskBuffer {
  MaskBuffer(int columns, int rows, int pitch)
      : columns(columns), rows(rows), pitch(pitch), words(size_t(pitch / 4) * rows, kUntouched) {}
  uint32_t At(int x, int y) const { return words[size_t(y) * (pitch / 4) + x]; }
  int columns, rows, pitch;
  std::vector<uint32_t> words;
};

// Where a pixel lies as seen from the centre, in the mask's angles (0 left,
// growing clockwise on screen); NaN at the centre itself.
double AngleOf(double dx, double dy) {
  if (dx == 0 && dy == 0) return std::nan("");
  double degrees = std::atan2(-dy, -dx) * 180 / std::numbers::pi;
  return degrees < 0 ? degrees + 360 : degrees;
}

double Wrap(double degrees) {
  degrees = std::fmod(degrees, 360);
  return degrees < 0 ? degrees + 360 : degrees;
}

// The arcs of a needle mask over many frames: mostly one end moving a
// little, sometimes a jump, both ends, a new pivot or new colours, a sector
// growing past half a turn, ends given the wrong way round.
struct ArcStep {
  float start, end;
  D3DXVECTOR2 pivot;
  D3DCOLOR outside, inside;
};

class CircleSpriteTest : public RenderFixture {
 protected:
  std::unique_ptr<CircleSprite> Make(D3DXVECTOR2 maskSize, D3DCOLOR texel = 0xFFFFFFFF) {
    return std::make_unique<CircleSprite>(device, Texture("arc.png", Filled(16, 16, texel)), false,
                                          maskSize);
  }
  // Computes the mask of `sprite` for the arc into plain memory.
  static MaskBuffer Fill(CircleSprite& sprite, float start, float end, D3DXVECTOR2 pivot,
                         int extraPitch = 0) {
    const int columns = static_cast<int>(sprite.maskSize.x);
    const int rows = static_cast<int>(sprite.maskSize.y);
    MaskBuffer mask(columns, rows, columns * 4 + extraPitch);
    sprite.SetArc(pivot, start, end, kOut, kIn);
    FillSectorMask(sprite.Sector(), columns, rows, mask.pitch, mask.words.data(), kIn, kOut);
    return mask;
  }

  // Draws `sprite` with the arc in a scene of its own.
  void DrawArc(CircleSprite& sprite, float start, float end,
               D3DXVECTOR2 pivot = D3DXVECTOR2(0.5f, 0.5f), D3DCOLOR outside = 0x00FFFFFF,
               D3DCOLOR inside = 0xFF000000) {
    sprite.SetArc(pivot, start, end, outside, inside);
    const Scene scene(device);
    sprite.Draw(nullptr, 0xFFFFFFFF);
  }

  // The mask texture of `sprite` against a fresh computation of the arc it
  // last computed, with that computation's pivot and colours (by default
  // those it holds now).
  static testing::AssertionResult HoldsItsLastArc(CircleSprite& sprite,
                                                  const ArcStep* computed = nullptr) {
    const int columns = static_cast<int>(sprite.maskSize.x);
    const int rows = static_cast<int>(sprite.maskSize.y);
    const ArcStep now{sprite.startAngle, sprite.endAngle, sprite.pivot, sprite.outsideColor,
                      sprite.insideColor};
    const ArcStep& last = computed ? *computed : now;
    sprite.SetArc(last.pivot, sprite.lastStartAngle, sprite.lastEndAngle, last.outside,
                  last.inside);
    MaskBuffer fresh(columns, rows, columns * 4);
    FillSectorMask(sprite.Sector(), columns, rows, fresh.pitch, fresh.words.data(), last.inside,
                   last.outside);
    sprite.SetArc(now.pivot, now.start, now.end, now.outside, now.inside);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        const uint32_t texel = standin::TexturePixel(sprite.maskTexture, x, y);
        if (texel != fresh.At(x, y))
          return testing::AssertionFailure() << "pixel " << x << ", " << y << ": " << std::hex
                                             << texel << " instead of " << fresh.At(x, y);
      }
    }
    return testing::AssertionSuccess();
  }
};

std::vector<ArcStep> RandomArcs(uint32_t seed, int count) {
  std::mt19937 random(seed);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  ArcStep step{-30, 40, D3DXVECTOR2(0.5f, 0.5f), 0x00FFFFFF, 0xFF000000};
  std::vector<ArcStep> steps;
  for (int i = 0; i < count; ++i) {
    const float kind = uniform(0, 1);
    if (kind < 0.55f) {
      step.end += uniform(-4, 4);  // a needle at 60 frames a second
    } else if (kind < 0.65f) {
      step.start += uniform(-3, 3);
    } else if (kind < 0.75f) {
      step.end += uniform(-60, 60);
    } else if (kind < 0.8f) {
      step.start += uniform(-2, 2);
      step.end += uniform(-2, 2);
    } else if (kind < 0.85f) {
      step.end = step.start + uniform(175, 185);  // about half a turn
    } else if (kind < 0.88f) {
      step.pivot = D3DXVECTOR2(uniform(0.2f, 0.8f), uniform(0.2f, 0.8f));
    } else if (kind < 0.9f) {
      step.pivot = D3DXVECTOR2(uniform(-0.3f, 1.3f), uniform(-0.3f, 1.3f));
    } else if (kind < 0.92f) {
      step.inside = 0xFF000000 | random();
      step.outside = random() & 0x80FFFFFF;
    } else if (kind < 0.94f) {
      std::swap(step.start, step.end);
    } else if (kind < 0.96f) {
      step.end += uniform(-0.09f, 0.09f);  // too little to compute again
    } else {
      step.start = uniform(-360, 360);
      step.end = uniform(-360, 360);
    }
    steps.push_back(step);
  }
  return steps;
}

// The 16 × 16 cases around the centre: each pixel clearly on one side of
// both rays must be inside exactly when its direction lies in the sector
// swept clockwise from start to end; pixels on a ray are left to rounding.
TEST_F(CircleSpriteTest, FillsTheSectorSweptClockwise) {
  struct Case {
    float start, end;
    int insideCount;  // of the pixels clear of both rays
  } cases[] = {
      {0, 90, 64},      // the upper-left quadrant
      {90, 180, 56},    // the upper-right quadrant
      {0, 270, 184},    // all but the lower-left quadrant
      {-30, 120, 114},  // a 150-degree wedge from below the left through the top
      {120, 300, 115},  // exactly 180 degrees: one half plane, not a reflex sector
  };
  auto sprite = Make(D3DXVECTOR2(16, 16));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
    const MaskBuffer mask = Fill(*sprite, c.start, c.end, D3DXVECTOR2(0.5f, 0.5f));
    const double from = Wrap(c.start), sweep = c.end - c.start;
    int inside = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const double angle = AngleOf(x - 8.0, y - 8.0);
        const double into = Wrap(angle - from);
        if (std::isnan(angle) || std::fabs(into) < 1e-3 || std::fabs(into - sweep) < 1e-3 ||
            std::fabs(into - 360) < 1e-3)
          continue;
        const bool expected = into < sweep;
        EXPECT_EQ(mask.At(x, y), expected ? kIn : kOut) << "pixel " << x << ", " << y;
        inside += expected;
      }
    }
    EXPECT_EQ(inside, c.insideCount);
  }
}

TEST_F(CircleSpriteTest, EqualEndsLeaveEveryPixelOutside) {
  auto sprite = Make(D3DXVECTOR2(16, 16));
  for (float angle : {0.0f, 45.0f, 90.0f, 137.5f, -200.0f}) {
    const MaskBuffer mask = Fill(*sprite, angle, angle, D3DXVECTOR2(0.5f, 0.5f));
    for (uint32_t word : mask.words) ASSERT_EQ(word, kOut) << angle;
  }
}

TEST_F(CircleSpriteTest, PointsLieOneLongerSideAwayAtTheirAngle) {
  auto sprite = Make(D3DXVECTOR2(16, 8));
  const D3DXVECTOR2 O(8, 4);
  struct Case {
    float angle, x, y;
  } cases[] = {{0, -8, 4}, {90, 8, -12}, {180, 24, 4}, {270, 8, 20}, {-90, 8, 20}};
  for (const Case& c : cases) {
    const D3DXVECTOR2 p = sprite->PointOnCircle(O, c.angle);
    EXPECT_NEAR(p.x, c.x, 1e-5) << c.angle;
    EXPECT_NEAR(p.y, c.y, 1e-5) << c.angle;
  }
}

TEST_F(CircleSpriteTest, LocksTheMaskOnlyWhenAnEndMovesATenthOfADegree) {
  UseDevice(16, 16);
  auto sprite = Make(D3DXVECTOR2(16, 16));
  auto locked = [&](float start, float end) {
    standin::ClearCallLog();
    DrawArc(*sprite, start, end);
    return standin::CallsNamed("LockRect").size() == 1;
  };
  EXPECT_TRUE(locked(30, 60));
  EXPECT_FALSE(locked(30, 60)) << "a steady arc";
  EXPECT_FALSE(locked(30.05f, 60.05f));
  EXPECT_FALSE(locked(29.95f, 59.95f));
  EXPECT_TRUE(locked(30.1f, 60));
  // Differences are taken in float: 60.1f lies a little less than 0.1 above 60.
  EXPECT_FALSE(locked(30.1f, 60.1f));
  EXPECT_TRUE(locked(30.1f, 60.125f));
  EXPECT_EQ(sprite->lastStartAngle, 30.1f);
  EXPECT_EQ(sprite->lastEndAngle, 60.125f);
  EXPECT_TRUE(HoldsItsLastArc(*sprite));
}

// A mask brought up to date by rewriting only the wedge an end swept is, bit
// for bit, the mask computed from scratch, and nothing outside the wedge's
// rectangle is written.
TEST_F(CircleSpriteTest, WedgeUpdatesEqualAFreshMaskBitForBit) {
  auto sprite = Make(D3DXVECTOR2(16, 16));
  const D3DXVECTOR2 sizes[] = {{128, 128}, {61, 47}, {16, 16}, {200, 33}, {33, 200}};
  int wedges = 0, steps = 0;
  for (const D3DXVECTOR2 size : sizes) {
    SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
    sprite->maskSize = size;
    const int columns = static_cast<int>(size.x), rows = static_cast<int>(size.y);
    const ArcStep first{-30, 40, D3DXVECTOR2(0.5f, 0.5f), 0x00FFFFFF, 0xFF000000};
    sprite->SetArc(first.pivot, first.start, first.end, first.outside, first.inside);
    MaskSector held = sprite->Sector();
    D3DCOLOR heldInside = first.inside, heldOutside = first.outside;
    MaskBuffer mask(columns, rows, columns * 4 + 8);
    FillSectorMask(held, columns, rows, mask.pitch, mask.words.data(), heldInside, heldOutside);
    for (const ArcStep& step : RandomArcs(static_cast<uint32_t>(size.x * 1000 + size.y), 600)) {
      sprite->SetArc(step.pivot, step.start, step.end, step.outside, step.inside);
      const MaskSector next = sprite->Sector();
      RECT area{};
      MaskBuffer before = mask;
      ++steps;
      if (heldInside == step.inside && heldOutside == step.outside &&
          WedgeArea(held, next, columns, rows, area)) {
        ++wedges;
        ASSERT_TRUE(area.left >= 0 && area.top >= 0 && area.right <= columns &&
                    area.bottom <= rows);
        if (area.left < area.right && area.top < area.bottom) {
          FillWedge(held, next, columns, area, mask.pitch,
                    mask.words.data() + area.top * (mask.pitch / 4) + area.left, step.inside,
                    step.outside);
        }
        for (int y = 0; y < rows; ++y) {
          for (int x = 0; x < columns; ++x) {
            if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) {
              ASSERT_EQ(mask.At(x, y), before.At(x, y)) << "written outside its area";
            }
          }
          for (int x = columns; x < mask.pitch / 4; ++x) ASSERT_EQ(mask.At(x, y), kUntouched);
        }
      } else {
        FillSectorMask(next, columns, rows, mask.pitch, mask.words.data(), step.inside,
                       step.outside);
      }
      MaskBuffer fresh(columns, rows, mask.pitch);
      FillSectorMask(next, columns, rows, fresh.pitch, fresh.words.data(), step.inside,
                     step.outside);
      ASSERT_EQ(mask.words, fresh.words)
          << "step " << steps << ": " << step.start << " to " << step.end << ", pivot "
          << step.pivot.x << ", " << step.pivot.y;
      held = next;
      heldInside = step.inside;
      heldOutside = step.outside;
    }
  }
  // Most steps move one end a little: those are the wedges.
  EXPECT_GT(wedges, steps / 2);
}

// A needle coming to rest on the other end of its sweep, on the angles where
// a whole row, column or diagonal of pixels through a pivot on a pixel centre
// lies on that end's ray, where only the float test decides: each step is a
// wedge update, and it leaves the mask a fresh computation would make.
TEST_F(CircleSpriteTest, WedgesOntoTheFixedEndsRayAtExactAnglesEqualAFreshMask) {
  struct Size {
    int columns, rows;
    int pivotColumn, pivotRow;
  } sizes[] = {{16, 16, 8, 8}, {128, 128, 64, 64}, {33, 200, 11, 100}, {200, 33, 100, 11}};
  // The fixed end's angle; which end moves; from which side, and whether
  // the long way round: a sector closing to nothing, or a reflex one
  // closing to a whole turn.
  struct Landing {
    float edge;
    bool startMoves;
    float side;
    bool longWay;
  };
  std::vector<Landing> landings;
  for (float edge : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f})
    for (bool startMoves : {false, true})
      for (float side : {1.0f, -1.0f})
        for (bool longWay : {false, true}) landings.push_back({edge, startMoves, side, longWay});
  // Degrees from the fixed end, frame by frame; the last frame lands on it,
  // in a wide step (rows of many pixels between the rays) or a fine one.
  const std::vector<float> approaches[] = {{40, 20, 0}, {30, 3, 0.6f, 0}};
  auto sprite = Make(D3DXVECTOR2(16, 16));
  int wedges = 0;
  for (const Size& size : sizes) {
    const int columns = size.columns, rows = size.rows;
    sprite->maskSize = D3DXVECTOR2(float(columns), float(rows));
    const D3DXVECTOR2 pivot(float(size.pivotColumn) / float(columns),
                            float(size.pivotRow) / float(rows));
    sprite->SetArc(pivot, 0, 0, kOut, kIn);
    ASSERT_EQ(sprite->Sector().O.x, float(size.pivotColumn));
    ASSERT_EQ(sprite->Sector().O.y, float(size.pivotRow));
    for (const Landing& l : landings) {
      SCOPED_TRACE(testing::Message()
                   << columns << " x " << rows << ", fixed end at " << l.edge
                   << (l.startMoves ? ", start" : ", end") << " moving from "
                   << (l.side > 0 ? "above" : "below") << (l.longWay ? " the long way" : ""));
      auto arc = [&](float distance) {
        const float moving = l.edge + l.side * (l.longWay ? 360 - distance : distance);
        return l.startMoves ? std::pair(moving, l.edge) : std::pair(l.edge, moving);
      };
      for (const std::vector<float>& approach : approaches) {
        sprite->SetArc(pivot, arc(approach[0]).first, arc(approach[0]).second, kOut, kIn);
        MaskSector held = sprite->Sector();
        MaskBuffer mask(columns, rows, columns * 4);
        FillSectorMask(held, columns, rows, mask.pitch, mask.words.data(), kIn, kOut);
        for (size_t step = 1; step < approach.size(); ++step) {
          const auto [start, end] = arc(approach[step]);
          sprite->SetArc(pivot, start, end, kOut, kIn);
          const MaskSector next = sprite->Sector();
          RECT area{};
          ASSERT_TRUE(WedgeArea(held, next, columns, rows, area)) << approach[step] << " degrees";
          ++wedges;
          if (area.left < area.right && area.top < area.bottom) {
            FillWedge(held, next, columns, area, mask.pitch,
                      mask.words.data() + area.top * (mask.pitch / 4) + area.left, kIn, kOut);
          }
          MaskBuffer fresh(columns, rows, mask.pitch);
          FillSectorMask(next, columns, rows, fresh.pitch, fresh.words.data(), kIn, kOut);
          for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
              ASSERT_EQ(mask.At(x, y), fresh.At(x, y))
                  << "pixel " << x << ", " << y << " at " << approach[step] << " degrees off, "
                  << start << " to " << end;
            }
          }
          held = next;
        }
      }
    }
  }
  EXPECT_EQ(wedges, 4 * 40 * (2 + 3));
}

// Through the texture: a steady arc locks nothing, a needle moving a little
// locks a small rectangle, and the texture always holds the last arc.
TEST_F(CircleSpriteTest, TheTextureFollowsTheArcThroughSmallLocks) {
  UseDevice(16, 16);
  auto sprite = Make(D3DXVECTOR2(128, 128));
  // A wedge of a few degrees is locked as the rectangle that holds it
  // within the mask: at most a quarter of this one, centred.
  constexpr int kQuarter = 64 * 64;
  struct Case {
    float start, end;
    bool locks;
    int largestArea;  // of the locked rectangle, in pixels; 0 for all of it
  } cases[] = {
      {-30, 141.6f, true, 0},         // the first computation writes everything
      {-30, 141.6f, false, 0},        // steady
      {-30, 144.0f, true, kQuarter},  // 100 rpm of a tachometer climbing
      {-30, 141.6f, true, kQuarter},    {-30, 20.0f, true, 0},         // a jump: everything again
      {-30, 17.5f, true, kQuarter / 2},                                // near the horizontal
      {-30, 17.55f, false, 0},          {-33, 17.5f, true, kQuarter},  // the start moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
    standin::ClearCallLog();
    DrawArc(*sprite, c.start, c.end);
    const auto locks = standin::CallsNamed("LockRect");
    ASSERT_EQ(locks.size(), c.locks ? 1u : 0u);
    EXPECT_EQ(standin::CallsNamed("UnlockRect").size(), locks.size());
    if (c.locks && c.largestArea == 0) {
      EXPECT_EQ(locks[0].args, (std::vector<int64_t>{0, 0}));
    } else if (c.locks) {
      ASSERT_EQ(locks[0].args.size(), 6u) << "a rectangle";
      const int64_t area =
          (locks[0].args[4] - locks[0].args[2]) * (locks[0].args[5] - locks[0].args[3]);
      EXPECT_GT(area, 0);
      EXPECT_LE(area, c.largestArea);
    }
    EXPECT_TRUE(HoldsItsLastArc(*sprite));
  }
}

// Random frames drawn through the texture, with locks failing now and
// then: the texture always holds the last arc computed.
TEST_F(CircleSpriteTest, TheTextureHoldsTheLastArcThroughRandomFramesAndFailedLocks) {
  UseDevice(16, 16);
  auto sprite = Make(D3DXVECTOR2(48, 40));
  int n = 0;
  ArcStep computed{};
  for (const ArcStep& step : RandomArcs(77, 250)) {
    if (++n % 17 == 0) standin::FailNext("LockRect");
    standin::ClearCallLog();
    DrawArc(*sprite, step.start, step.end, step.pivot, step.outside, step.inside);
    if (!standin::CallsNamed("UnlockRect").empty()) computed = step;
    ASSERT_TRUE(HoldsItsLastArc(*sprite, &computed)) << "frame " << n;
  }
}

TEST_F(CircleSpriteTest, WritesRowsAtThePitchAndNothingBetweenThem) {
  auto sprite = Make(D3DXVECTOR2(5, 3));
  const MaskBuffer wide = Fill(*sprite, 0, 200, D3DXVECTOR2(0.5f, 0.5f), 12);
  const MaskBuffer tight = Fill(*sprite, 0, 200, D3DXVECTOR2(0.5f, 0.5f));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(wide.At(x, y), tight.At(x, y));
    for (int x = 5; x < 8; ++x) EXPECT_EQ(wide.At(x, y), kUntouched);
  }
}

// The product fills masks by spans; every pixel must come out as the test of
// that single pixel decides, over arcs, centres and sizes of every kind.
TEST_F(CircleSpriteTest, MatchesThePerPixelFormBitForBit) {
  auto sprite = Make(D3DXVECTOR2(16, 16));
  std::mt19937 random(20240521);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  struct Arc {
    float width, height, start, end;
    D3DXVECTOR2 pivot;
  };
  std::vector<Arc> arcs;
  const float special[] = {0, 45, 90, 135, 180, 225, 270, 315, 360, -45, -90, 720};
  const float pivots[] = {0, 0.25f, 0.5f, 1};
  for (float start : special) {
    for (float end : special) {
      for (float pivot : pivots) arcs.push_back({16, 16, start, end, D3DXVECTOR2(pivot, pivot)});
    }
  }
  for (int i = 0; i < 400; ++i) {
    arcs.push_back({std::floor(uniform(1, 48)), std::floor(uniform(1, 48)), uniform(-400, 400),
                    uniform(-400, 400), D3DXVECTOR2(uniform(-0.5f, 1.5f), uniform(-0.5f, 1.5f))});
  }
  arcs.push_back({128, 128, uniform(-90, 0), uniform(0, 270), D3DXVECTOR2(0.5f, 0.5f)});
  arcs.push_back({128, 128, 0.001f, -0.001f, D3DXVECTOR2(0.5f, 0.5f)});
  arcs.push_back({32, 16, 1e7f, -1e7f, D3DXVECTOR2(0.5f, 0.5f)});
  arcs.push_back({32, 16, kNaN, 90, D3DXVECTOR2(0.5f, 0.5f)});
  arcs.push_back({32, 16, 0, 90, D3DXVECTOR2(kNaN, 0.5f)});
  arcs.push_back({16, 16, 10, 100, D3DXVECTOR2(1e6f, -1e6f)});

  int n = 0;
  for (const Arc& arc : arcs) {
    sprite->maskSize = D3DXVECTOR2(arc.width, arc.height);
    const int extra = 4 * (n++ % 3);
    const MaskBuffer fast = Fill(*sprite, arc.start, arc.end, arc.pivot, extra);
    MaskBuffer slow(fast.columns, fast.rows, fast.pitch);
    FillMaskPerPixel(sprite->Sector(), slow.columns, slow.rows, slow.pitch, slow.words.data(), kIn,
                     kOut);
    ASSERT_EQ(fast.words, slow.words)
        << arc.width << " x " << arc.height << ", " << arc.start << " to " << arc.end << ", pivot "
        << arc.pivot.x << ", " << arc.pivot.y;
  }
}

// ---- The mask texture and the masked draw ----------------------------------

TEST_F(CircleSpriteTest, CreatesATransparentMaskTextureOfItsSize) {
  struct Case {
    D3DXVECTOR2 maskSize;
    int64_t width, height;
  } cases[] = {{D3DXVECTOR2(12.7f, 9.2f), 12, 9}, {D3DXVECTOR2(4096.9f, 2), 4096, 2}};
  standin::SetTexturePitchPadding(24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    standin::ClearCallLog();
    auto sprite = Make(c.maskSize);
    const auto created = standin::CallsNamed("CreateTexture");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args,
              (std::vector<int64_t>{c.width, c.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED}));
    ASSERT_TRUE(sprite->hasMask);
    EXPECT_EQ(sprite->maskSize.x, c.maskSize.x);
    for (unsigned y = 0; y < c.height; ++y) {
      for (unsigned x = 0; x < c.width; ++x)
        ASSERT_EQ(standin::TexturePixel(sprite->maskTexture, x, y), 0u);
    }
    sprite.reset();
    EXPECT_EQ(standin::Live().textures, 1);  // the mask is gone, the cached texture stays
  }
}

TEST_F(CircleSpriteTest, MasksTheDrawnQuadWithRowsAtTheLockPitch) {
  standin::SetTexturePitchPadding(20);
  UseDevice(16, 16);
  auto sprite = Make(D3DXVECTOR2(16, 16));
  sprite->SetArc(D3DXVECTOR2(0.5f, 0.5f), 0, 90, 0x00FFFFFF, 0xFF000000);
  standin::ClearCallLog();
  {
    const Scene scene(device);
    sprite->Draw(nullptr, 0xFFFFFFFF);
  }

  const int64_t t = reinterpret_cast<uintptr_t>(sprite->texture);
  const int64_t m = reinterpret_cast<uintptr_t>(sprite->maskTexture);
  // The stage-0 texture is bound by the batcher; stage 1's operations are
  // set after its Begin, which disables the stage; the game's textures (none
  // on this device) are bound again at the end.
  std::vector<std::pair<std::string, std::vector<int64_t>>> expected = {
      {"ID3DXSprite::Begin", {D3DXSPRITE_ALPHABLEND}},
      {"LockRect", {0, 0}},
      {"UnlockRect", {0}},
      {"SetTexture", {1, m}},
      {"SetTextureStageState", {1, D3DTSS_TEXCOORDINDEX, 0}},
      {"SetTextureStageState", {1, D3DTSS_COLORARG1, D3DTA_TEXTURE}},
      {"SetTextureStageState", {1, D3DTSS_COLORARG2, D3DTA_CURRENT}},
      {"SetTextureStageState", {1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}},
      {"SetTextureStageState", {1, D3DTSS_ALPHAARG2, D3DTA_CURRENT}},
      {"SetTextureStageState", {2, D3DTSS_COLOROP, D3DTOP_DISABLE}},
      {"SetTextureStageState", {2, D3DTSS_ALPHAOP, D3DTOP_DISABLE}},
      {"SetSamplerState", {1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR}},
      {"SetSamplerState", {1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}},
      {"SetSamplerState", {1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}},
      {"SetSamplerState", {1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP}},
      {"SetTextureStageState", {1, D3DTSS_COLOROP, D3DTOP_SELECTARG2}},
      {"SetTextureStageState", {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE}},
      {"ID3DXSprite::Draw", {t, 0, 0, 0, 0, 0, 0xFFFFFFFF}},
      {"ID3DXSprite::End", {}},
      {"SetTexture", {0, 0}},
      {"SetTexture", {1, 0}},
  };
  std::vector<std::pair<std::string, std::vector<int64_t>>> seen;
  for (const standin::Call& call : CallsOutsideRecording()) {
    if (call.name == "LockRect" || call.name == "UnlockRect" || call.name == "SetTexture" ||
        call.name == "SetTextureStageState" || call.name == "SetSamplerState" ||
        call.name == "ID3DXSprite::Begin" || call.name == "ID3DXSprite::Draw" ||
        call.name == "ID3DXSprite::End")
      seen.emplace_back(call.name, call.args);
  }
  EXPECT_EQ(seen, expected);

  // The texture's rows hold the sector whatever the padding between them.
  const MaskBuffer reference = Fill(*sprite, 0, 90, D3DXVECTOR2(0.5f, 0.5f));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint32_t expectedAlpha = reference.At(x, y) == kIn ? 0xFF000000 : 0x00FFFFFF;
      ASSERT_EQ(standin::TexturePixel(sprite->maskTexture, x, y), expectedAlpha) << x << "," << y;
    }
  }
  // On screen only the upper-left quadrant shows.
  EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(12, 3), 0xFF000000u);
  EXPECT_EQ(Pixel(3, 12), 0xFF000000u);
  EXPECT_EQ(Pixel(12, 12), 0xFF000000u);
}

TEST_F(CircleSpriteTest, ShowsNothingUntilTheFirstComputation) {
  UseDevice(16, 16);
  auto sprite = Make(D3DXVECTOR2(16, 16));
  // Both ends within a tenth of a degree of 0: the mask is not computed.
  sprite->SetArc(D3DXVECTOR2(0.5f, 0.5f), 0, 0.05f, 0xFF000000, 0xFF000000);
  {
    const Scene scene(device);
    sprite->Draw(nullptr, 0xFFFFFFFF);
  }
  EXPECT_EQ(Changed(0xFF000000), (RECT{0, 0, 0, 0}));
  sprite->SetArc(D3DXVECTOR2(0.5f, 0.5f), 0, 0.2f, 0xFF000000, 0xFF000000);
  {
    const Scene scene(device);
    sprite->Draw(nullptr, 0xFFFFFFFF);
  }
  EXPECT_EQ(Changed(0xFF000000), (RECT{0, 0, 16, 16}));
}

// Without a usable mask the sprite draws unmasked: the whole texture shows.
TEST_F(CircleSpriteTest, DrawsUnmaskedWithoutAMask) {
  struct Case {
    const char* name;
    D3DXVECTOR2 maskSize;
    const char* failing;  // at construction
    int creations;
  } cases[] = {
      {"no mask size", D3DXVECTOR2(0, 0), nullptr, 0},
      {"one side zero", D3DXVECTOR2(16, 0), nullptr, 0},
      {"below one pixel", D3DXVECTOR2(0.5f, 16), nullptr, 0},
      {"negative", D3DXVECTOR2(-16, 16), nullptr, 0},
      {"beyond any device", D3DXVECTOR2(1e9f, 16), nullptr, 0},
      {"a side above 4096", D3DXVECTOR2(16, 4097), nullptr, 0},
      {"a typing error", D3DXVECTOR2(16384, 16384), nullptr, 0},
      {"texture not created", D3DXVECTOR2(16, 16), "CreateTexture", 1},
      {"texture not cleared", D3DXVECTOR2(16, 16), "LockRect", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseDevice(16, 16);
    if (c.failing) standin::FailNext(c.failing);
    auto sprite = Make(c.maskSize);
    EXPECT_EQ(standin::CallsNamed("CreateTexture").size(), size_t(c.creations));
    EXPECT_FALSE(sprite->hasMask);
    EXPECT_EQ(sprite->maskTexture, nullptr);
    EXPECT_EQ(standin::Live().textures, 1);
    standin::ClearCallLog();
    sprite->SetArc(D3DXVECTOR2(0.5f, 0.5f), 0, 90, 0, 0xFF000000);
    {
      const Scene scene(device);
      sprite->Draw(nullptr, 0xFFFFFFFF);
    }
    EXPECT_TRUE(standin::CallsNamed("LockRect").empty());
    EXPECT_EQ(Changed(0xFF000000), (RECT{0, 0, 16, 16}));
  }
}

// A failed lock keeps the last mask computed, and the sprite draws with it:
// before the first computation that is the transparent mask.
TEST_F(CircleSpriteTest, AMaskThatCannotBeLockedDrawsWithTheLastOne) {
  UseDevice(16, 16);
  auto sprite = Make(D3DXVECTOR2(16, 16));
  standin::ClearCallLog();
  standin::FailNext("LockRect");
  DrawArc(*sprite, 0, 90, D3DXVECTOR2(0.5f, 0.5f), 0, 0xFF000000);
  EXPECT_TRUE(standin::CallsNamed("UnlockRect").empty());
  EXPECT_EQ(Changed(0xFF000000), (RECT{0, 0, 0, 0})) << "the transparent mask";
  EXPECT_EQ(sprite->lastEndAngle, 0);

  DrawArc(*sprite, 0, 90, D3DXVECTOR2(0.5f, 0.5f), 0, 0xFF000000);
  EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(12, 3), 0xFF000000u);
  EXPECT_EQ(sprite->lastEndAngle, 90);

  ClearScreen(0xFF000000);
  standin::FailNext("LockRect");
  standin::ClearCallLog();
  DrawArc(*sprite, 0, 180, D3DXVECTOR2(0.5f, 0.5f), 0, 0xFF000000);
  EXPECT_EQ(standin::CallsNamed("LockRect").size(), 1u);
  EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu) << "the last mask, the upper-left quadrant";
  EXPECT_EQ(Pixel(12, 3), 0xFF000000u);
  EXPECT_EQ(Pixel(12, 12), 0xFF000000u);
  EXPECT_EQ(sprite->lastEndAngle, 90);

  DrawArc(*sprite, 0, 180, D3DXVECTOR2(0.5f, 0.5f), 0, 0xFF000000);
  EXPECT_EQ(Pixel(12, 3), 0xFFFFFFFFu);
  EXPECT_EQ(sprite->lastEndAngle, 180);
  EXPECT_TRUE(HoldsItsLastArc(*sprite));
}

}  // namespace
