#include "config/config_keys.h"

namespace {

constexpr KeyEncoding kSwitch = KeyEncoding::kSwitch;
constexpr KeyEncoding kSwitchDefaultOn = KeyEncoding::kSwitchDefaultOn;
constexpr KeyEncoding kSwitchExactlyOne = KeyEncoding::kSwitchExactlyOne;
constexpr KeyEncoding kBlendMode = KeyEncoding::kBlendMode;
constexpr KeyEncoding kColour = KeyEncoding::kColour;
constexpr KeyEncoding kInteger = KeyEncoding::kInteger;
constexpr KeyEncoding kFloat = KeyEncoding::kFloat;
constexpr KeyEncoding kTexture = KeyEncoding::kTexture;
constexpr KeyEncoding kText = KeyEncoding::kText;
constexpr KeyEncoding kAnchor = KeyEncoding::kAnchor;

// Enabled comes first: HUD_ElementConfig::Read reads the others only when
// it is on.
using Element = HUD_ElementConfig;
constexpr KeySpec<Element> kElementKeys[] = {
    {"Enabled", kSwitch, &Element::Enabled},
    {"Size", kFloat, &Element::Size},
    {"PositionX", kFloat, VectorPart<Element>{&Element::Position, &D3DXVECTOR2::x}},
    {"PositionY", kFloat, VectorPart<Element>{&Element::Position, &D3DXVECTOR2::y}},
    {"Anchor", kAnchor, &Element::Anchor},
    {"Color", kColour, &Element::Color},
};

using Static = HUD_StaticConfig;
constexpr KeySpec<Static> kStaticKeys[] = {
    {"Texture", kTexture, &Static::Texture},
    {"TextureBlendMode", kBlendMode, &Static::TextureBlendMode},
};

using Units = HUD_UnitsConfig;
constexpr KeySpec<Units> kUnitsKeys[] = {
    {"UnitsTexture", kTexture, &Units::UnitsTexture},
    {"UnitsTextureBlendMode", kBlendMode, &Units::UnitsTextureBlendMode},
};

using ShiftIcon = HUD_ShiftIconConfig;
constexpr KeySpec<ShiftIcon> kShiftIconKeys[] = {
    {"IconTexture", kTexture, &ShiftIcon::IconTexture},
    {"BlinkMode", kInteger, &ShiftIcon::BlinkMode},
    {"IconTextureBlendMode", kBlendMode, &ShiftIcon::IconTextureBlendMode},
};

using Digit = HUD_DigitConfig;
constexpr KeySpec<Digit> kDigitKeys[] = {
    {"DigitsTexture", kTexture, &Digit::DigitsTexture},
    {"DigitsTextureBlendMode", kBlendMode, &Digit::DigitsTextureBlendMode},
    {"BackgroundColor", kColour, &Digit::BackgroundColor},
};

using Digital = HUD_DigitalConfig;
constexpr KeySpec<Digital> kDigitalKeys[] = {
    {"DigitsTexture1", kTexture, &Digital::DigitsTexture1},
    {"DigitsTexture2", kTexture, &Digital::DigitsTexture2},
    {"Distance", kFloat, &Digital::Distance},
    {"DigitsMode", kInteger, &Digital::DigitsMode},
};

using Liniar = HUD_LiniarConfig;
constexpr KeySpec<Liniar> kLiniarKeys[] = {
    {"FilledTexture", kTexture, &Liniar::FilledTexture},
    {"FilledColor", kColour, &Liniar::FilledColor},
    {"FilledPerfectZoneColor", kColour, &Liniar::FilledPerfectZoneColor},
    {"FilledTextureBlendMode", kBlendMode, &Liniar::FilledTextureBlendMode},
    {"BackgroundColor", kColour, &Liniar::BackgroundColor},
    {"BackgroundTexture", kTexture, &Liniar::BackgroundTexture},
    {"BackgroundTextureBlendMode", kBlendMode, &Liniar::BackgroundTextureBlendMode},
    {"Value", kFloat, &Liniar::Value},
    {"Direction", kInteger, &Liniar::Direction},
};

using Gauge = HUD_GaugeConfig;
constexpr KeySpec<Gauge> kGaugeKeys[] = {
    {"Value", kFloat, &Gauge::Value},
    {"CanBeNegative", kSwitchDefaultOn, &Gauge::CanBeNegative},
    {"HideOnMaxValue", kSwitchExactlyOne, &Gauge::HideOnMaxValue},
    {"ArrowMinAngle", kFloat, &Gauge::ArrowMinAngle},
    {"ArrowMaxAngle", kFloat, &Gauge::ArrowMaxAngle},
    {"ArrowMaskedSize", kFloat, &Gauge::ArrowMaskedSize, 128.0f},
    {"ArrowScale", kFloat, &Gauge::ArrowScale, 1.0f},
    {"ArrowCenterOffset", kFloat, &Gauge::ArrowCenterOffset, 0.22f},
    {"ArrowColor", kColour, &Gauge::ArrowColor},
    {"ArrowMaskedColor", kColour, &Gauge::ArrowMaskedColor},
    {"ArrowMaskedMaxColor", kColour, &Gauge::ArrowMaskedMaxColor},
    {"ArrowMaskedMaxThreshold", kFloat, &Gauge::ArrowMaskedMaxThreshold},
    {"ArrowMaskedColor1", kColour, &Gauge::ArrowMaskedColor1},
    {"ArrowMaskedColor2", kColour, &Gauge::ArrowMaskedColor2},
    {"ArrowTexture", kTexture, &Gauge::ArrowTexture},
    {"ArrowMaskedTexture", kTexture, &Gauge::ArrowMaskedTexture},
    {"ArrowPerfectZoneColor", kColour, &Gauge::ArrowPerfectZoneColor},
    {"ArrowMaskedPerfectZoneColor", kColour, &Gauge::ArrowMaskedPerfectZoneColor},
    {"ArrowTextureBlendMode", kBlendMode, &Gauge::ArrowTextureBlendMode},
    {"ArrowMaskedTextureBlendMode", kBlendMode, &Gauge::ArrowMaskedTextureBlendMode},
    {"ArrowMaskedMinOffset", kFloat, &Gauge::ArrowMaskedMinOffset},
    {"BackgroundColor", kColour, &Gauge::BackgroundColor},
    {"BackgroundTexture", kTexture, &Gauge::BackgroundTexture},
    {"BackgroundTextureBlendMode", kBlendMode, &Gauge::BackgroundTextureBlendMode},
    {"NumbersMaskedSize", kFloat, &Gauge::NumbersMaskedSize, 128.0f},
    {"NumbersMaxThreshold", kFloat, &Gauge::NumbersMaxThreshold, -1.0f},
    {"NumbersColor", kColour, &Gauge::NumbersColor},
    {"NumbersMaxColor", kColour, &Gauge::NumbersMaxColor},
    {"NumbersTexture", kTexture, &Gauge::NumbersTexture},
    {"NumbersTextureBlendMode", kBlendMode, &Gauge::NumbersTextureBlendMode},
    {"NumbersMaskedTextureBlendMode", kBlendMode, &Gauge::NumbersMaskedTextureBlendMode},
    {"NumbersMaskedColor", kColour, &Gauge::NumbersMaskedColor},
    {"NumbersMaskedColor1", kColour, &Gauge::NumbersMaskedColor1},
    {"NumbersMaskedColor2", kColour, &Gauge::NumbersMaskedColor2},
    {"NumbersMaskedMaxOffset", kFloat, &Gauge::NumbersMaskedMaxOffset},
    {"NumbersMaskedTexture", kTexture, &Gauge::NumbersMaskedTexture},
};

// HUDpath and IniName fill no field: the loader uses them to find the HUD.
using Config = HUD_Config;
constexpr SettingSpec kSettingKeys[] = {
    {kGeneralSection, {"Scale", kFloat, &Config::Scale, 1.0f}},
    {kGeneralSection, {"OffsetX", kFloat, VectorPart<Config>{&Config::Offset, &D3DXVECTOR2::x}}},
    {kGeneralSection, {"OffsetY", kFloat, VectorPart<Config>{&Config::Offset, &D3DXVECTOR2::y}}},
    {kGeneralSection, {"Anchor", kAnchor, &Config::Anchor}},
    {kGeneralSection, {"HotReloadKey", kInteger, &Config::HotReloadKey}},
    {kGeneralSection, {"ShowDebugInfo", kSwitch, &Config::ShowDebugInfo}},
    {kGeneralSection, {"RecordKey", kInteger, &Config::RecordKey}},
    {kGeneralSection, {"AutoReload", kSwitch, &Config::AutoReload}},
    {kGeneralSection, {"CustomCarHUDs", kInteger, &Config::CustomCarHUDs}},
    {kGeneralSection, {kHudPathKey, kText, {}}},
    {kGeneralSection, {kIniNameKey, kText, {}}},
    {"HAZEL", {"ShakeAmount", kFloat, &Config::ShakeAmount}},
};

}  // namespace

template <>
std::span<const KeySpec<HUD_ElementConfig>> OwnKeys<HUD_ElementConfig>() {
  return kElementKeys;
}
template <>
std::span<const KeySpec<HUD_StaticConfig>> OwnKeys<HUD_StaticConfig>() {
  return kStaticKeys;
}
template <>
std::span<const KeySpec<HUD_UnitsConfig>> OwnKeys<HUD_UnitsConfig>() {
  return kUnitsKeys;
}
template <>
std::span<const KeySpec<HUD_ShiftIconConfig>> OwnKeys<HUD_ShiftIconConfig>() {
  return kShiftIconKeys;
}
template <>
std::span<const KeySpec<HUD_DigitConfig>> OwnKeys<HUD_DigitConfig>() {
  return kDigitKeys;
}
template <>
std::span<const KeySpec<HUD_DigitalConfig>> OwnKeys<HUD_DigitalConfig>() {
  return kDigitalKeys;
}
template <>
std::span<const KeySpec<HUD_LiniarConfig>> OwnKeys<HUD_LiniarConfig>() {
  return kLiniarKeys;
}
template <>
std::span<const KeySpec<HUD_GaugeConfig>> OwnKeys<HUD_GaugeConfig>() {
  return kGaugeKeys;
}

std::span<const SettingSpec> SettingKeys() { return kSettingKeys; }
