#include "hud/gauge.h"

#include <cmath>
#include <utility>

namespace {

// Arcs are cut about the middle of the gauge's square.
const D3DXVECTOR2 kArcCentre(0.5f, 0.5f);

}  // namespace

HUD_Gauge::HUD_Gauge(IDirect3DDevice9* device, const HUD_GaugeConfig& config)
    : HUD_Element(device),
      HUD_Hidable(config.valueSource, !config.HideOnMaxValue, config.Value),
      config(config) {
  const D3DXVECTOR2 unmasked(0, 0);
  try {
    if (!config.NumbersTexture.empty())
      numbersSprite =
          new Sprite(device, config.NumbersTexture, config.NumbersTextureBlendMode, unmasked);
    if (!config.ArrowTexture.empty())
      arrowSprite = new Sprite(device, config.ArrowTexture, config.ArrowTextureBlendMode, unmasked);
    if (!config.BackgroundTexture.empty())
      backgroundSprite =
          new Sprite(device, config.BackgroundTexture, config.BackgroundTextureBlendMode, unmasked);
    if (!config.NumbersMaskedTexture.empty())
      numbersMaskedSprite = new CircleSprite(
          device, config.NumbersMaskedTexture, config.NumbersMaskedTextureBlendMode,
          D3DXVECTOR2(config.NumbersMaskedSize, config.NumbersMaskedSize));
    if (!config.ArrowMaskedTexture.empty())
      arrowMaskedSprite =
          new CircleSprite(device, config.ArrowMaskedTexture, config.ArrowMaskedTextureBlendMode,
                           D3DXVECTOR2(config.ArrowMaskedSize, config.ArrowMaskedSize));
  } catch (...) {
    // No destructor runs for a constructor that throws.
    HUD_Gauge::Unload();
    throw;
  }
}

HUD_Gauge::~HUD_Gauge() { HUD_Gauge::Unload(); }

void HUD_Gauge::Draw() {
  if (!IsVisible()) return;
  if (config.HideOnMaxValue) Update();
  DrawBackground();
  DrawNumbers();
  DrawArrowMasked();
  DrawNumbersMasked();
}

void HUD_Gauge::DrawArrow() {
  if (!arrowSprite || !IsVisible()) return;
  // A full scale of 0 leaves the dial without a scale, and a source may
  // hand out something that is not a number: no angle, no needle.
  const float angle = AngleOf(Clamped(config.valueSource));
  if (!std::isfinite(angle)) return;
  float c = config.ArrowCenterOffset;
  if (c > 1) c = 1;
  const float size = config.Size;
  // The needle quad, twice as long as high; the point (1 − c) of its length
  // from the tip lies on the middle of the gauge, and the needle turns
  // about it.
  const D3DXVECTOR2 targetRes(size / 1.4f * config.ArrowScale, size / 2.8f * config.ArrowScale);
  const D3DXVECTOR2 position(size / 2 + config.Position.x - targetRes.x * c,
                             size / 2 + config.Position.y - targetRes.y * 0.5f);
  PlaceSprite(arrowSprite, targetRes, D3DXVECTOR2(1 - c, 0.5f), position, nullptr, angle);
  const D3DCOLOR color = PerfectZoneColor(config.ArrowColor, config.ArrowPerfectZoneColor);
  arrowSprite->Draw(nullptr, ApplyAlpha(color));
}

void HUD_Gauge::Unload() {
  if (unloaded) return;
  delete numbersSprite;
  delete arrowSprite;
  delete backgroundSprite;
  delete numbersMaskedSprite;
  delete arrowMaskedSprite;
  unloaded = true;
}

bool HUD_Gauge::IsVisible() { return !config.visibleSource || config.visibleSource(); }

D3DCOLOR HUD_Gauge::SelectMaxColor(D3DCOLOR color, D3DCOLOR maxColor, float threshold) {
  const float v = config.valueSource();
  const float m = config.maxValueSource ? config.maxValueSource() : v;
  return threshold > 0 && threshold > m - v ? maxColor : color;
}

void HUD_Gauge::DrawBackground() {
  if (!backgroundSprite) return;
  PlaceSprite(backgroundSprite, D3DXVECTOR2(config.Size, config.Size), D3DXVECTOR2(0, 0),
              config.Position, nullptr, 0);
  backgroundSprite->Draw(nullptr, ApplyAlpha(config.BackgroundColor));
}

void HUD_Gauge::DrawNumbers() {
  if (!numbersSprite) return;
  PlaceSprite(numbersSprite, D3DXVECTOR2(config.Size, config.Size), D3DXVECTOR2(0, 0),
              config.Position, nullptr, 0);
  numbersSprite->Draw(nullptr,
                      ApplyAlpha(SelectMaxColor(config.NumbersColor, config.NumbersMaxColor,
                                                config.NumbersMaxThreshold)));
}

void HUD_Gauge::DrawArrowMasked() {
  if (!arrowMaskedSprite || !config.arrowMaskedStartSource || !config.arrowMaskedEndSource) return;
  // The start moves back by its offset before the two ends are ordered.
  float a1 = AngleOf(config.arrowMaskedStartSource()) - config.ArrowMaskedMinOffset;
  float a2 = AngleOf(Clamped(config.arrowMaskedEndSource));
  if (a1 > a2) std::swap(a1, a2);
  // Without a scale, or from a source that is not a number, there is no arc.
  if (!std::isfinite(a1) || !std::isfinite(a2)) return;
  PlaceSprite(arrowMaskedSprite, D3DXVECTOR2(config.Size, config.Size), D3DXVECTOR2(0, 0),
              config.Position, nullptr, 0);
  arrowMaskedSprite->SetArc(kArcCentre, a1, a2, config.ArrowMaskedColor1, config.ArrowMaskedColor2);
  D3DCOLOR color = PerfectZoneColor(config.ArrowMaskedColor, config.ArrowMaskedPerfectZoneColor);
  color = SelectMaxColor(color, config.ArrowMaskedMaxColor, config.ArrowMaskedMaxThreshold);
  arrowMaskedSprite->Draw(nullptr, ApplyAlpha(color));
}

void HUD_Gauge::DrawNumbersMasked() {
  if (!numbersMaskedSprite || !config.numbersMaskedStartSource || !config.numbersMaskedEndSource)
    return;
  float a1 = AngleOf(config.numbersMaskedStartSource());
  float a2 = AngleOf(config.numbersMaskedEndSource());
  // The end moves forward by its offset after the two ends are ordered.
  if (a1 > a2) std::swap(a1, a2);
  a2 += config.NumbersMaskedMaxOffset;
  if (!std::isfinite(a1) || !std::isfinite(a2)) return;
  PlaceSprite(numbersMaskedSprite, D3DXVECTOR2(config.Size, config.Size), D3DXVECTOR2(0, 0),
              config.Position, nullptr, 0);
  numbersMaskedSprite->SetArc(kArcCentre, a1, a2, config.NumbersMaskedColor1,
                              config.NumbersMaskedColor2);
  numbersMaskedSprite->Draw(nullptr, ApplyAlpha(config.NumbersMaskedColor));
}

float HUD_Gauge::AngleOf(float v) const {
  const float k = (config.ArrowMaxAngle - config.ArrowMinAngle) / config.Value;
  return k * v + config.ArrowMinAngle;
}

float HUD_Gauge::Clamped(ValueSource source) const {
  float v = source();
  if (v > config.Value) v = config.Value;
  if (!config.CanBeNegative && v < 0) v = 0;
  return v;
}

D3DCOLOR HUD_Gauge::PerfectZoneColor(D3DCOLOR color, D3DCOLOR perfectZoneColor) const {
  if (config.perfectZoneSource && perfectZoneColor != 0 && config.perfectZoneSource()) {
    return perfectZoneColor;
  }
  return color;
}
