// Every object of the HUD (the HUD, each element kind, each sprite) starts
// with each field its constructor does not set at 0, false or null, however
// its storage was allocated: here the storage is full of a non-zero pattern
// before the object is constructed in it. Built optimised (see
// tests/CMakeLists.txt), as the product is.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

#include "config/hud_config.h"
#include "hud/hud.h"
#include "render/circle_sprite.h"
#include "render/texture_cache.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

constexpr unsigned char kPattern = 0xA5;

// Storage for one T that a previous owner left full of kPattern.
template <class T>
class Dirty {
 public:
  Dirty() {
    // Volatile, so that no store of the pattern is dropped as dead in front
    // of the constructor.
    volatile unsigned char* bytes = storage;
    for (size_t i = 0; i < sizeof storage; ++i) bytes[i] = kPattern;
  }
  ~Dirty() {
    if (object) object->~T();
  }
  Dirty(const Dirty&) = delete;
  Dirty& operator=(const Dirty&) = delete;

  template <class... Args>
  T& Make(Args&&... args) {
    object = ::new (static_cast<void*>(storage)) T(std::forward<Args>(args)...);
    // The checks read what the constructor left in memory, not what the
    // compiler would assume of fields it never saw written.
    asm volatile("" : : "r"(object) : "memory");
    return *object;
  }

 private:
  alignas(T) unsigned char storage[sizeof(T)];
  T* object = nullptr;
};

class Zeroed : public RenderFixture {
 protected:
  template <class Config>
  Config Placed() {
    Config config;
    config.Enabled = true;
    config.Size = 64;
    config.Position = D3DXVECTOR2(24, 16);
    config.Color = 0xFFFFFFFF;
    return config;
  }
};

void ExpectZeroedElement(const HUD_Element& element, IDirect3DDevice9* device) {
  EXPECT_EQ(element.device, device);
  EXPECT_FALSE(element.unloaded);
}

// `Element`, built in dirty storage from `config`, holds its device, is not
// unloaded, and passes `check` on the members it must have left empty.
template <class Element, class Config, class Check>
void ExpectZeroed(IDirect3DDevice9* device, const Config& config, Check check) {
  SCOPED_TRACE(typeid(Element).name());
  Dirty<Element> storage;
  Element& element = storage.Make(device, config);
  ExpectZeroedElement(element, device);
  check(element);
}

TEST_F(Zeroed, HudWithNothingEnabledHasOnlyItsDevice) {
  Dirty<HUD> storage;
  HUD& hud = storage.Make(device);
  EXPECT_EQ(hud.device, device);
  ForEachElement(hudConfig, [&](const auto&, auto member) { EXPECT_EQ(hud.*member, nullptr); });
}

TEST_F(Zeroed, ElementsWithoutTexturesHaveNoSprites) {
  const auto noSprite = [](const auto& element) { EXPECT_EQ(element.sprite, nullptr); };
  ExpectZeroed<HUD_Static>(device, Placed<HUD_StaticConfig>(), noSprite);
  ExpectZeroed<HUD_Units>(device, Placed<HUD_UnitsConfig>(), noSprite);
  ExpectZeroed<HUD_ShiftIcon>(device, Placed<HUD_ShiftIconConfig>(),
                              [](const HUD_ShiftIcon& element) {
                                EXPECT_EQ(element.sprite, nullptr);
                                EXPECT_EQ(element.blinkTime, 0.0f);
                              });
  ExpectZeroed<HUD_Digit>(device, Placed<HUD_DigitConfig>(), noSprite);
  ExpectZeroed<HUD_Liniar>(device, Placed<HUD_LiniarConfig>(), [](const HUD_Liniar& element) {
    EXPECT_EQ(element.filledSprite, nullptr);
    EXPECT_EQ(element.backgroundSprite, nullptr);
  });
  auto gauge = Placed<HUD_GaugeConfig>();
  gauge.Value = 10;
  gauge.HideOnMaxValue = true;
  ExpectZeroed<HUD_Gauge>(device, gauge, [](const HUD_Gauge& element) {
    EXPECT_EQ(element.numbersSprite, nullptr);
    EXPECT_EQ(element.arrowSprite, nullptr);
    EXPECT_EQ(element.backgroundSprite, nullptr);
    EXPECT_EQ(element.numbersMaskedSprite, nullptr);
    EXPECT_EQ(element.arrowMaskedSprite, nullptr);
    EXPECT_EQ(element.alpha, 0.0f);
    EXPECT_EQ(element.maxValue, 10.0f);
    EXPECT_EQ(element.valueSource, nullptr);
  });
  const auto digitsWithoutSprites = [](const auto& element) {
    for (const HUD_Digit* digit : element.digits) {
      ASSERT_NE(digit, nullptr);
      EXPECT_EQ(digit->sprite, nullptr);
    }
  };
  ExpectZeroed<HUD_TachometerDigital>(device, Placed<HUD_DigitalConfig>(), digitsWithoutSprites);
  ExpectZeroed<HUD_SpeedometerDigital>(device, Placed<HUD_DigitalConfig>(), digitsWithoutSprites);
  EXPECT_EQ(standin::Live().sprites, 0);
}

// Built in dirty storage from `config`, whose texture is missing, `Element`
// throws; the storage's destructor runs only for what the constructor made.
template <class Element, class Config>
void ExpectTextureError(IDirect3DDevice9* device, const Config& config) {
  SCOPED_TRACE(typeid(Element).name());
  Dirty<Element> storage;
  EXPECT_THROW(storage.Make(device, config), TextureError);
}

// A constructor that fails part-way frees what it made, and only that: the
// members it had not reached yet hold no leftover to be deleted.
TEST_F(Zeroed, AFailedConstructionDeletesOnlyWhatItMade) {
  const std::string digits = Texture("digits.png", imagefiles::Filled(48, 8, ~0u));
  HUD_DigitalConfig speed = Placed<HUD_DigitalConfig>(), rpm = speed;
  speed.DigitsTexture = digits;
  speed.DigitsTexture1 = "missing.png";
  rpm.DigitsTexture = "missing.png";
  HUD_GaugeConfig gauge = Placed<HUD_GaugeConfig>();
  gauge.NumbersTexture = digits;
  gauge.ArrowMaskedTexture = "missing.png";
  HUD_LiniarConfig bar = Placed<HUD_LiniarConfig>();
  bar.FilledTexture = "missing.png";
  ExpectTextureError<HUD_SpeedometerDigital>(device, speed);
  ExpectTextureError<HUD_TachometerDigital>(device, rpm);
  ExpectTextureError<HUD_Gauge>(device, gauge);
  ExpectTextureError<HUD_Liniar>(device, bar);
  EXPECT_EQ(standin::Live().sprites, 0);
  EXPECT_EQ(standin::OverReleases(), 0);
}

void ExpectZeroedSprite(const Sprite& sprite, IDirect3DDevice9* device) {
  EXPECT_NE(sprite.texture, nullptr);
  EXPECT_FALSE(sprite.released);
  EXPECT_EQ(sprite.device, device);
  EXPECT_EQ(sprite.drawState, nullptr);
  EXPECT_EQ(sprite.surfaceDesc.Width, 16u);
}

TEST_F(Zeroed, SpritesStartWithoutMaskStateOrBatcherTheyDidNotMake) {
  const std::string path = Texture("panel.png", imagefiles::Filled(16, 8, ~0u));
  {
    Dirty<Sprite> storage;
    Sprite& sprite = storage.Make(device, path, true, D3DXVECTOR2(32, 32));
    ExpectZeroedSprite(sprite, device);
    EXPECT_NE(sprite.sprite, nullptr);
    EXPECT_TRUE(sprite.blendMode);
    // A plain sprite keeps no mask, whatever size it is given.
    EXPECT_EQ(sprite.maskSize.x, 0.0f);
    EXPECT_EQ(sprite.maskSize.y, 0.0f);
    EXPECT_EQ(sprite.maskTexture, nullptr);
    EXPECT_FALSE(sprite.hasMask);
    EXPECT_EQ(sprite.imageInfo.Width, 16u);
  }
  {
    // Without the file's image information no batcher is made at all.
    standin::FailNext("D3DXGetImageInfoFromFileA");
    Dirty<Sprite> storage;
    Sprite& sprite = storage.Make(device, path, false, D3DXVECTOR2(0, 0));
    ExpectZeroedSprite(sprite, device);
    EXPECT_EQ(sprite.sprite, nullptr);
    EXPECT_FALSE(sprite.blendMode);
    EXPECT_EQ(sprite.imageInfo.Width, 0u);
  }
  struct Case {
    const char* what;
    D3DXVECTOR2 maskSize;
    bool masked;
  };
  for (const Case& c : {Case{"unusable mask size", D3DXVECTOR2(0, 0), false},
                        Case{"dial mask", D3DXVECTOR2(256, 256), true}}) {
    SCOPED_TRACE(c.what);
    Dirty<CircleSprite> storage;
    CircleSprite& sprite = storage.Make(device, path, false, c.maskSize);
    ExpectZeroedSprite(sprite, device);
    EXPECT_EQ(sprite.hasMask, c.masked);
    EXPECT_EQ(sprite.maskTexture != nullptr, c.masked);
    EXPECT_EQ(sprite.pivot.x, 0.0f);
    EXPECT_EQ(sprite.pivot.y, 0.0f);
    EXPECT_EQ(sprite.startAngle, 0.0f);
    EXPECT_EQ(sprite.lastStartAngle, 0.0f);
    EXPECT_EQ(sprite.endAngle, 0.0f);
    EXPECT_EQ(sprite.lastEndAngle, 0.0f);
    EXPECT_EQ(sprite.outsideColor, 0u);
    EXPECT_EQ(sprite.insideColor, 0u);
  }
  EXPECT_EQ(standin::Live().sprites, 0);
}

}  // namespace
