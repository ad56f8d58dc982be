// The HUD's configuration: one fixed record per section of the HUD
// description file, followed by the global settings. Record fields carry
// the names of their INI keys; the value-source slots, which only the HUD
// builder fills, carry lower-case names and are null after every load.
#pragma once

#include <cstdint>
#include <string>

#include "config/anchor.h"
#include "config/ini_reader.h"
#include "system.h"

struct HUD_ElementConfig {
  bool Enabled = false;
  float Size = 0.0f;
  D3DXVECTOR2 Position{0.0f, 0.0f};
  D3DCOLOR Color = 0;
  ::Anchor Anchor = ::Anchor::BottomRight;

  void Read(const IniReader& reader, const char* section);
  // The HUD folder followed by the key's value; empty when the value is.
  static std::string ReadTexturePath(const IniReader& reader, const char* section, const char* key);
};

struct HUD_StaticConfig : HUD_ElementConfig {
  std::string Texture;
  bool TextureBlendMode = false;

  void Read(const IniReader& reader, const char* section);
};

struct HUD_UnitsConfig : HUD_ElementConfig {
  std::string UnitsTexture;
  bool UnitsTextureBlendMode = false;

  void Read(const IniReader& reader, const char* section);
};

struct HUD_ShiftIconConfig : HUD_ElementConfig {
  std::string IconTexture;
  int32_t BlinkMode = 0;
  bool IconTextureBlendMode = false;

  void Read(const IniReader& reader, const char* section);
};

struct HUD_DigitConfig : HUD_ElementConfig {
  int (*valueSource)() = nullptr;
  bool (*visibleSource)() = nullptr;
  std::string DigitsTexture;
  bool DigitsTextureBlendMode = false;
  D3DCOLOR BackgroundColor = 0;

  void Read(const IniReader& reader, const char* section);
};

struct HUD_DigitalConfig : HUD_DigitConfig {
  std::string DigitsTexture1;
  std::string DigitsTexture2;
  float Distance = 0.0f;
  int32_t DigitsMode = 0;

  void Read(const IniReader& reader, const char* section);
};

struct HUD_LiniarConfig : HUD_ElementConfig {
  std::string FilledTexture;
  D3DCOLOR FilledColor = 0;
  D3DCOLOR FilledPerfectZoneColor = 0;
  bool FilledTextureBlendMode = false;
  D3DCOLOR BackgroundColor = 0;
  std::string BackgroundTexture;
  bool BackgroundTextureBlendMode = false;
  float Value = 0.0f;
  // Where the bar fills from: kFromBottom, kFromRight, and the left for any
  // other value.
  int32_t Direction = 0;
  static constexpr int32_t kFromBottom = 1;
  static constexpr int32_t kFromRight = 2;
  float (*valueSource)() = nullptr;
  bool (*visibleSource)() = nullptr;
  bool (*perfectZoneSource)() = nullptr;

  void Read(const IniReader& reader, const char* section);
};

struct HUD_GaugeConfig : HUD_ElementConfig {
  float Value = 0.0f;
  bool CanBeNegative = false;
  bool HideOnMaxValue = false;
  float ArrowMinAngle = 0.0f;
  float ArrowMaxAngle = 0.0f;
  float ArrowMaskedSize = 0.0f;
  float ArrowScale = 0.0f;
  float ArrowCenterOffset = 0.0f;
  D3DCOLOR ArrowColor = 0;
  D3DCOLOR ArrowMaskedColor = 0;
  D3DCOLOR ArrowMaskedMaxColor = 0;
  float ArrowMaskedMaxThreshold = 0.0f;
  D3DCOLOR ArrowMaskedColor1 = 0;
  D3DCOLOR ArrowMaskedColor2 = 0;
  std::string ArrowTexture;
  std::string ArrowMaskedTexture;
  D3DCOLOR ArrowPerfectZoneColor = 0;
  D3DCOLOR ArrowMaskedPerfectZoneColor = 0;
  bool ArrowTextureBlendMode = false;
  bool ArrowMaskedTextureBlendMode = false;
  float ArrowMaskedMinOffset = 0.0f;
  D3DCOLOR BackgroundColor = 0;
  std::string BackgroundTexture;
  bool BackgroundTextureBlendMode = false;
  float NumbersMaskedSize = 0.0f;
  float NumbersMaxThreshold = 0.0f;
  D3DCOLOR NumbersColor = 0;
  D3DCOLOR NumbersMaxColor = 0;
  std::string NumbersTexture;
  bool NumbersTextureBlendMode = false;
  bool NumbersMaskedTextureBlendMode = false;
  D3DCOLOR NumbersMaskedColor = 0;
  D3DCOLOR NumbersMaskedColor1 = 0;
  D3DCOLOR NumbersMaskedColor2 = 0;
  float NumbersMaskedMaxOffset = 0.0f;
  std::string NumbersMaskedTexture;
  float (*valueSource)() = nullptr;
  float (*maxValueSource)() = nullptr;
  float (*numbersMaskedStartSource)() = nullptr;
  float (*numbersMaskedEndSource)() = nullptr;
  float (*arrowMaskedStartSource)() = nullptr;
  float (*arrowMaskedEndSource)() = nullptr;
  bool (*visibleSource)() = nullptr;
  bool (*perfectZoneSource)() = nullptr;

  void Read(const IniReader& reader, const char* section);
};

struct HUD_Config {
  HUD_StaticConfig background;
  HUD_GaugeConfig tachometerGauge;
  HUD_GaugeConfig speedometerGauge;
  HUD_GaugeConfig nosGauge;
  HUD_GaugeConfig boostGauge;
  HUD_GaugeConfig speedbreakGauge;
  HUD_LiniarConfig tachometerLiniar;
  HUD_LiniarConfig nosLiniar;
  HUD_LiniarConfig speedbreakLiniar;
  HUD_DigitalConfig speedometerDigital;
  HUD_DigitalConfig tachometerDigital;
  HUD_UnitsConfig units;
  HUD_DigitConfig gear;
  HUD_DigitConfig nosCount;
  HUD_ShiftIconConfig shiftIcon;
  float Scale = 0.0f;
  D3DXVECTOR2 Offset{0.0f, 0.0f};
  ::Anchor Anchor = ::Anchor::BottomRight;
  int32_t HotReloadKey = 0;
  bool ShowDebugInfo = false;
  int32_t RecordKey = 0;
  bool AutoReload = false;
  // 0: the global HUD always; any other value: a car's own HUD where it
  // has one; kOwnHudsOnly: besides, no HUD for a car without one.
  int32_t CustomCarHUDs = 0;
  static constexpr int32_t kOwnHudsOnly = 2;
  float ShakeAmount = 0.0f;

  // The fifteen sections of a HUD description file; the settings at the end
  // come from the settings file instead, and are read first: a section
  // without an anchor of its own takes the settings' one.
  void Read(const IniReader& reader);
};

// Calls visit(sectionName, record) for the fifteen sections in the order in
// which they are read.
template <class Config, class Visit>
void ForEachSection(Config& config, Visit&& visit) {
  visit("BACKGROUND", config.background);
  visit("TACHOMETER_GAUGE", config.tachometerGauge);
  visit("TACHOMETER_DIGITAL", config.tachometerDigital);
  visit("TACHOMETER_LINIAR", config.tachometerLiniar);
  visit("SPEEDOMETER_GAUGE", config.speedometerGauge);
  visit("SPEEDOMETER_DIGITAL", config.speedometerDigital);
  visit("NOS_GAUGE", config.nosGauge);
  visit("NOS_LINIAR", config.nosLiniar);
  visit("BOOST_GAUGE", config.boostGauge);
  visit("SPEEDBREAK_GAUGE", config.speedbreakGauge);
  visit("SPEEDBREAK_LINIAR", config.speedbreakLiniar);
  visit("UNITS", config.units);
  visit("GEAR", config.gear);
  visit("NOS_COUNT", config.nosCount);
  visit("SHIFT_ICON", config.shiftIcon);
}

extern HUD_Config hudConfig;

// Folder of the HUD description file in force, prefixed to every texture
// name of the HUD; set only by LoadConfig.
extern std::string hudFolder;

std::string GetHudFolder();
