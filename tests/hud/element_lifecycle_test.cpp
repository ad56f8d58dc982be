// What every element kind owns, and that it lets go of it exactly once: a
// texture that fails part-way through construction and an element unloaded
// twice, in one table each over all kinds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/hud_config.h"
#include "hud/digit.h"
#include "hud/gauge.h"
#include "hud/liniar.h"
#include "hud/shift_icon.h"
#include "hud/speedometer_digital.h"
#include "hud/static.h"
#include "hud/tachometer_digital.h"
#include "hud/units.h"
#include "render/texture_cache.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;

float Needle() { return 6.5f; }
bool Shown() { return true; }
int GearCell() { return 4; }

// An element of any kind behind one face, for the tables.
struct Subject {
  virtual ~Subject() = default;
  // One frame's draw, so that the sprites hold their batchers' state blocks.
  virtual void Draw() = 0;
  virtual void Unload() = 0;
  virtual bool Unloaded() const = 0;
  virtual std::vector<Sprite*> Sprites() const = 0;
};

std::vector<Sprite*> SpritesOf(const HUD_Gauge& g) {
  return {g.numbersSprite, g.arrowSprite, g.backgroundSprite, g.numbersMaskedSprite,
          g.arrowMaskedSprite};
}
std::vector<Sprite*> SpritesOf(const HUD_Liniar& l) { return {l.filledSprite, l.backgroundSprite}; }
template <class Readout>
std::vector<Sprite*> DigitSprites(const Readout& r) {
  std::vector<Sprite*> sprites;
  for (const HUD_Digit* digit : r.digits) sprites.push_back(digit->sprite);
  return sprites;
}
std::vector<Sprite*> SpritesOf(const HUD_TachometerDigital& r) { return DigitSprites(r); }
std::vector<Sprite*> SpritesOf(const HUD_SpeedometerDigital& r) { return DigitSprites(r); }
template <class Element>
std::vector<Sprite*> SpritesOf(const Element& e) {
  return {e.sprite};
}

void DrawOf(HUD_Gauge& g) {
  g.Draw();
  g.DrawArrow();
}
template <class Element>
void DrawOf(Element& e) {
  e.Draw();
}

template <class Element>
struct Held final : Subject {
  template <class Config>
  Held(IDirect3DDevice9* device, const Config& config)
      : element(std::make_unique<Element>(device, config)) {}
  void Draw() override { DrawOf(*element); }
  void Unload() override { element->Unload(); }
  bool Unloaded() const override { return element->unloaded; }
  std::vector<Sprite*> Sprites() const override { return SpritesOf(*element); }
  std::unique_ptr<Element> element;
};

// Records with every texture of their kind, sized and coloured as a HUD file
// has them; blend modes are on so that each sprite shows it got its own.
class ElementLifecycle : public RenderFixture {
 public:
  void SetUp() override {
    RenderFixture::SetUp();
    UseDevice(640, 360);
    hudConfig.Scale = 1;
    game.rpm = 6500;
    game.redline = 7000;
    game.speed = 128;
  }

  template <class Config>
  Config Placed(float size) {
    Config config;
    config.Enabled = true;
    config.Size = size;
    config.Position = D3DXVECTOR2(40, 30);
    config.Color = 0xFFFFFFFF;
    return config;
  }

  HUD_StaticConfig Static() {
    auto c = Placed<HUD_StaticConfig>(420);
    c.Texture = Texture("Dashwright/background.png", Filled(32, 32, 0xC0202020));
    c.TextureBlendMode = true;
    return c;
  }
  HUD_GaugeConfig Gauge() {
    auto c = Placed<HUD_GaugeConfig>(300);
    c.Value = 10;
    c.ArrowMinAngle = -30;
    c.ArrowMaxAngle = 210;
    c.ArrowScale = 0.9f;
    c.ArrowCenterOffset = 0.2f;
    c.NumbersMaskedSize = 256;
    c.ArrowMaskedSize = 256;
    c.BackgroundTexture = Texture("Dashwright/tacho_bg.png", Filled(32, 32, 0xFF101010));
    c.NumbersTexture = Texture("Dashwright/tacho_numbers.png", Filled(32, 32, 0xFFFFFFFF));
    c.ArrowMaskedTexture = Texture("Dashwright/tacho_sweep.png", Filled(32, 32, 0xFF3080FF));
    c.NumbersMaskedTexture = Texture("Dashwright/tacho_zone.png", Filled(32, 32, 0xFFFF2020));
    c.ArrowTexture = Texture("Dashwright/needle.png", Filled(64, 16, 0xFFFF4000));
    c.BackgroundTextureBlendMode = c.NumbersTextureBlendMode = c.ArrowMaskedTextureBlendMode =
        c.NumbersMaskedTextureBlendMode = c.ArrowTextureBlendMode = true;
    c.valueSource = Needle;
    c.arrowMaskedStartSource = [] { return 0.0f; };
    c.arrowMaskedEndSource = Needle;
    c.numbersMaskedStartSource = [] { return 7.0f; };
    c.numbersMaskedEndSource = [] { return 10.0f; };
    return c;
  }
  HUD_LiniarConfig Liniar() {
    auto c = Placed<HUD_LiniarConfig>(200);
    c.Value = 10;
    c.FilledTexture = Texture("Dashwright/rpm_bar.png", Filled(64, 8, 0xFF20FF20));
    c.BackgroundTexture = Texture("Dashwright/rpm_track.png", Filled(64, 8, 0xFF303030));
    c.FilledTextureBlendMode = c.BackgroundTextureBlendMode = true;
    c.FilledColor = c.BackgroundColor = 0xFFFFFFFF;
    c.valueSource = Needle;
    return c;
  }
  std::string Digits() { return Texture("Dashwright/digits.png", Filled(192, 24, 0xFFFFFFFF)); }
  HUD_DigitalConfig Digital() {
    auto c = Placed<HUD_DigitalConfig>(36);
    c.Distance = 4;
    c.BackgroundColor = 0x40FFFFFF;
    c.DigitsTexture = Digits();
    c.DigitsTextureBlendMode = true;
    return c;
  }
  HUD_DigitalConfig Speed() {
    auto c = Digital();
    c.DigitsTexture1 = Texture("Dashwright/digits_tens.png", Filled(192, 24, 0xFFFFFF00));
    c.DigitsTexture2 = Texture("Dashwright/digits_hundreds.png", Filled(192, 24, 0xFFFF00FF));
    return c;
  }
  HUD_DigitConfig Gear() {
    auto c = Placed<HUD_DigitConfig>(80);
    c.DigitsTexture = Digits();
    c.DigitsTextureBlendMode = true;
    c.valueSource = GearCell;
    c.visibleSource = Shown;
    return c;
  }
  HUD_UnitsConfig Units() {
    auto c = Placed<HUD_UnitsConfig>(30);
    c.UnitsTexture = Texture("Dashwright/units.png", Filled(64, 16, 0xFFFFFFFF));
    c.UnitsTextureBlendMode = true;
    return c;
  }
  HUD_ShiftIconConfig ShiftIcon() {
    auto c = Placed<HUD_ShiftIconConfig>(48);
    c.IconTexture = Texture("Dashwright/shift.png", Filled(16, 16, 0xFFFF0000));
    c.IconTextureBlendMode = true;
    return c;
  }

  template <class Element, class Config>
  std::unique_ptr<Subject> Make(const Config& config) {
    return std::make_unique<Held<Element>>(device, config);
  }
};

using Maker = std::function<std::unique_ptr<Subject>(ElementLifecycle&)>;

// A texture missing at some point of each kind's construction: the error
// names it, the sprites (and mask textures) made before it are gone again,
// and the cache then holds all there is, so releasing it leaves nothing.
TEST_F(ElementLifecycle, AMissingTextureThrowsItsPathAndLeavesNothingAlive) {
  const std::string missing = "Dashwright\\missing.png";
  struct Case {
    const char* kind;
    Maker make;
    int spritesMadeFirst;  // how far construction got before the failure
  };
  const Case cases[] = {
      {"HUD_Static",
       [&](ElementLifecycle& t) {
         auto c = t.Static();
         c.Texture = missing;
         return t.Make<HUD_Static>(c);
       },
       0},
      {"HUD_Gauge background, after numbers and needle",
       [&](ElementLifecycle& t) {
         auto c = t.Gauge();
         c.BackgroundTexture = missing;
         return t.Make<HUD_Gauge>(c);
       },
       2},
      {"HUD_Gauge sweep, after the masked zone",
       [&](ElementLifecycle& t) {
         auto c = t.Gauge();
         c.ArrowMaskedTexture = missing;
         return t.Make<HUD_Gauge>(c);
       },
       4},
      {"HUD_TachometerDigital",
       [&](ElementLifecycle& t) {
         auto c = t.Digital();
         c.DigitsTexture = missing;
         return t.Make<HUD_TachometerDigital>(c);
       },
       0},
      {"HUD_Liniar track, after the fill",
       [&](ElementLifecycle& t) {
         auto c = t.Liniar();
         c.BackgroundTexture = missing;
         return t.Make<HUD_Liniar>(c);
       },
       1},
      {"HUD_SpeedometerDigital hundreds, after ones and tens",
       [&](ElementLifecycle& t) {
         auto c = t.Speed();
         c.DigitsTexture2 = missing;
         return t.Make<HUD_SpeedometerDigital>(c);
       },
       2},
      {"HUD_Digit",
       [&](ElementLifecycle& t) {
         auto c = t.Gear();
         c.DigitsTexture = missing;
         return t.Make<HUD_Digit>(c);
       },
       0},
      {"HUD_Units",
       [&](ElementLifecycle& t) {
         auto c = t.Units();
         c.UnitsTexture = missing;
         return t.Make<HUD_Units>(c);
       },
       0},
      {"HUD_ShiftIcon",
       [&](ElementLifecycle& t) {
         auto c = t.ShiftIcon();
         c.IconTexture = missing;
         return t.Make<HUD_ShiftIcon>(c);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    standin::ClearCallLog();
    try {
      c.make(*this);
      ADD_FAILURE() << "no TextureError thrown";
    } catch (const TextureError& error) {
      EXPECT_EQ(std::string(error.what()), "Unable to load texture from: \n" + missing);
    }
    EXPECT_EQ(standin::CallsNamed("D3DXCreateSprite").size(), size_t(c.spritesMadeFirst));
    EXPECT_EQ(standin::Live().sprites, 0);
    ReleaseAllTextures();
    EXPECT_EQ(standin::Live().textures, 0);
    EXPECT_EQ(standin::OverReleases(), 0);
    EXPECT_TRUE(standin::MessageBoxes().empty());
  }
}

// Each kind, drawn once and unloaded twice: every sprite (batcher, state
// block, mask) is released once, the second Unload and the destructor
// release nothing more, and the textures stay the cache's.
TEST_F(ElementLifecycle, UnloadReleasesEverySpriteOnce) {
  struct Case {
    const char* kind;
    Maker make;
    size_t sprites;
  };
  const Case cases[] = {
      {"HUD_Static", [](ElementLifecycle& t) { return t.Make<HUD_Static>(t.Static()); }, 1},
      {"HUD_Gauge", [](ElementLifecycle& t) { return t.Make<HUD_Gauge>(t.Gauge()); }, 5},
      {"HUD_TachometerDigital",
       [](ElementLifecycle& t) { return t.Make<HUD_TachometerDigital>(t.Digital()); }, 4},
      {"HUD_Liniar", [](ElementLifecycle& t) { return t.Make<HUD_Liniar>(t.Liniar()); }, 2},
      {"HUD_SpeedometerDigital",
       [](ElementLifecycle& t) { return t.Make<HUD_SpeedometerDigital>(t.Speed()); }, 3},
      {"HUD_Digit", [](ElementLifecycle& t) { return t.Make<HUD_Digit>(t.Gear()); }, 1},
      {"HUD_Units", [](ElementLifecycle& t) { return t.Make<HUD_Units>(t.Units()); }, 1},
      {"HUD_ShiftIcon", [](ElementLifecycle& t) { return t.Make<HUD_ShiftIcon>(t.ShiftIcon()); },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<Subject> subject = c.make(*this);
    const std::vector<Sprite*> sprites = subject->Sprites();
    ASSERT_EQ(sprites.size(), c.sprites);
    for (const Sprite* sprite : sprites) {
      ASSERT_NE(sprite, nullptr);
      EXPECT_TRUE(sprite->blendMode);
    }
    EXPECT_EQ(standin::Live().sprites, static_cast<int>(c.sprites));
    {
      const Scene scene(device);
      subject->Draw();
    }
    EXPECT_FALSE(subject->Unloaded());
    standin::ClearCallLog();
    subject->Unload();
    EXPECT_TRUE(subject->Unloaded());
    EXPECT_EQ(standin::CallsNamed("ID3DXSprite::Release").size(), c.sprites);
    EXPECT_EQ(standin::Live().sprites, 0);
    const standin::LiveObjects afterUnload = standin::Live();
    subject->Unload();
    subject.reset();
    EXPECT_EQ(standin::CallsNamed("ID3DXSprite::Release").size(), c.sprites);
    EXPECT_EQ(standin::Live(), afterUnload);
    // Only the cache's textures are left: the masks went with their sprites.
    EXPECT_EQ(afterUnload.textures, static_cast<int>(textureCache.size()));
    ReleaseAllTextures();
    EXPECT_EQ(standin::Live().textures, 0);
    EXPECT_EQ(standin::OverReleases(), 0);
  }
}

}  // namespace
