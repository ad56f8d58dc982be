#include "key_descriptions.h"

namespace {

constexpr RecordDescription kRecords[] = {
    {"settings", "Settings file",
     "`scripts\\Dashwright.ini` holds the settings of the whole HUD and names the default HUD."},
    {"element", "Keys of every section",
     "Every section of the HUD description file reads these keys first. The others are read "
     "only when `Enabled` is on."},
    {"static", "Background",
     "One picture drawn first, under everything else: usually the backdrop of the whole HUD."},
    {"gauge", "Gauges",
     "A dial drawn in up to five layers: the background, the numbers, the sweep arc (the "
     "`ArrowMasked…` keys), the zone arc (the `NumbersMasked…` keys) and the needle (the "
     "`Arrow…` keys). Each layer is stretched over the gauge's `Size` × `Size` square and has "
     "its own colour; the `Color` key of the section is not used. The tachometer's zone runs "
     "from the redline to `Value` and its sweep from 0 to the engine speed; the boost, "
     "nitrous and speedbreaker gauges sweep from 0 to their value; the speedometer has no "
     "arcs. The boost gauge is shown only in cars with a turbo, the nitrous gauge only in cars "
     "with nitrous, and the speedbreaker gauge only in editions that have one."},
    {"bar", "Bars",
     "A bar that fills in proportion to a value: the background texture, and over it the part "
     "of the filled texture that matches the value. Both textures are stretched over the "
     "`Size` × `Size` square, so the pictures give the bar its shape. The `Color` key of the "
     "section is not used. The nitrous bar is shown only in cars with nitrous, the "
     "speedbreaker bar only in editions that have one."},
    {"digit", "Single digits",
     "One cell of a digit strip: the gear (cells 11 and 12 hold the symbols for neutral and "
     "reverse) and the count of nitrous charges left (only in editions that report it, and "
     "only in cars with nitrous)."},
    {"digital", "Readouts",
     "Several digits of one strip side by side: three for the speed, four for the engine "
     "speed in RPM. The digits are laid out from the right: the ones digit stands at "
     "`PositionX`, each further digit `Size` + `Distance` to the left of the one before. An "
     "anchor moves the readout as a whole: its box reaches from the right edge of the ones "
     "digit to the left edge of its last digit."},
    {"units", "Units label",
     "The label of the speed's units: one half of a texture for each unit system."},
    {"shift icon", "Shift icon",
     "The shift-up warning, shown from 500 RPM below the redline upward."},
};

constexpr KeyDescription kKeys[] = {
    // Settings file.
    {"settings", "Scale",
     "Multiplies every size, margin and offset of the HUD: 1.25 draws it a quarter larger."},
    {"settings", "OffsetX",
     "Moves the whole HUD this many reference units to the left (negative: to the right)."},
    {"settings", "OffsetY", "Moves the whole HUD this many reference units up (negative: down)."},
    {"settings", "Anchor",
     "The corner, edge or middle of the screen that every section without an `Anchor` of its "
     "own hangs from: `BottomRight`, `BottomLeft`, `TopLeft`, `TopRight`, `Bottom`, `Top`, "
     "`Left`, `Right` or `Center`, spelled exactly so. Any other value acts as "
     "`BottomRight`."},
    {"settings", "HotReloadKey",
     "Windows virtual-key code of the key that re-reads the settings, the HUD and its textures "
     "while the game runs, for example `0x74` for F5. 0: no key."},
    {"settings", "ShowDebugInfo",
     "On: the raw telemetry (engine speed, speed, gear, …) is printed over the picture."},
    {"settings", "RecordKey",
     "Windows virtual-key code of the key that starts and stops recording a drive: every drawn "
     "frame's telemetry goes to a CSV file in `scripts\\Dashwright-recordings\\`, which the "
     "preview and the studio replay. 0: no key. The hot-reload key wins when both are pressed "
     "in one frame."},
    {"settings", "AutoReload",
     "On: the settings, the HUD file in force and its textures are re-read when one of them "
     "is saved, as the hot-reload key would; checked at most once a second, away from the "
     "game's drawing."},
    {"settings", "CustomCarHUDs",
     "0: every car uses the default HUD. 1 (and any value but 0 and 2): a car with a HUD of "
     "its own uses it, other cars the default HUD. 2: as 1, but cars without a HUD of their "
     "own show no HUD at all."},
    {"settings", "HUDpath",
     "Folder of the default HUD below `scripts\\`, ending with a backslash, for example "
     "`Gauges\\`. Its textures are taken from the same folder."},
    {"settings", "IniName",
     "File name of the default HUD's description file in that folder, for example `hud.ini`."},
    {"settings", "ShakeAmount",
     "How far the HUD shakes with the car, along the diagonal; 0 keeps it still. Only the "
     "Hazel edition reports a shake, so the key lives in `[HAZEL]`."},

    // Every section.
    {"element", "Enabled",
     "On: the element is built. Off, or the section missing: no element, and no other key of "
     "the section matters."},
    {"element", "Size",
     "Size of the element in reference units: the side of the square that a background, "
     "gauge, bar or shift icon is drawn in; the height of a digit and of the units label."},
    {"element", "PositionX",
     "Distance in reference units from the right edge of the screen to the right edge of the "
     "element; larger values move it left. Anchored on the left, from the left edge to the "
     "left edge, larger values moving it right; anchored in the middle, from the middle of the "
     "screen to the middle of the element, larger values moving it right."},
    {"element", "PositionY",
     "Distance in reference units from the bottom edge of the screen to the bottom edge of "
     "the element; larger values move it up. Anchored at the top, from the top edge to the "
     "top edge, larger values moving it down; anchored in the middle, from the middle of the "
     "screen to the middle of the element, larger values moving it down."},
    {"element", "Anchor",
     "The corner, edge or middle of the screen the element hangs from, one of the values of "
     "the settings' `Anchor`, which applies when the section has none. `BottomLeft` keeps "
     "the element the same distance from the left edge on every screen shape; `Bottom` keeps "
     "it centred. Any other value acts as `BottomRight`."},
    {"element", "Color",
     "Tint of the background, the digits, the units label and the shift icon: each texel's "
     "colour and alpha are multiplied by it, so `0xFFFFFFFF` shows the texture as it is and "
     "the default 0 shows nothing. Gauges and bars use their own colour keys instead."},

    // BACKGROUND.
    {"static", "Texture", "The picture, stretched over the `Size` × `Size` square."},
    {"static", "TextureBlendMode", "Blend mode of `Texture`."},

    // Gauges.
    {"gauge", "Value",
     "The value at full deflection, where the needle points to `ArrowMaxAngle`: thousands of "
     "RPM for the tachometer, the speed in the units shown for the speedometer, the boost, "
     "and 1 for the nitrous and speedbreaker levels. Must not be 0."},
    {"gauge", "CanBeNegative",
     "On: values below 0 turn the needle and the sweep below `ArrowMinAngle`. Off: they show "
     "as 0."},
    {"gauge", "HideOnMaxValue",
     "On: the gauge fades out within a third of a second while its value is 0 or at least "
     "`Value`, and fades back in otherwise. Only 1 turns it on."},
    {"gauge", "ArrowMinAngle",
     "Angle of the needle at the value 0, in degrees: 0 points left from the centre and "
     "angles grow clockwise (90 up, 180 right, 270 down)."},
    {"gauge", "ArrowMaxAngle", "Angle of the needle at `Value`, in degrees."},
    {"gauge", "ArrowMaskedSize",
     "Side in pixels of the mask that cuts the sweep arc; the mask is stretched over the "
     "gauge, so a larger mask gives a smoother edge, at some cost whenever the arc moves."},
    {"gauge", "ArrowScale",
     "Length of the needle: it is drawn `Size` / 1.4 × `ArrowScale` long and half as high."},
    {"gauge", "ArrowCenterOffset",
     "Share of the needle's length that reaches behind the centre of the gauge: the needle "
     "turns about the point at this share of its length from its right end. 0: no tail; "
     "values above 1 act as 1 (the needle turns about its tip)."},
    {"gauge", "ArrowColor", "Tint of the needle."},
    {"gauge", "ArrowMaskedColor", "Tint of the sweep arc."},
    {"gauge", "ArrowMaskedMaxColor",
     "Tint of the sweep arc while the value is less than `ArrowMaskedMaxThreshold` below the "
     "redline, or above it. Only the tachometer knows a redline: on the other gauges any "
     "threshold above 0 selects this colour all the time."},
    {"gauge", "ArrowMaskedMaxThreshold",
     "How far below the redline (in thousands of RPM) the sweep takes `ArrowMaskedMaxColor`; "
     "0 or less: never."},
    {"gauge", "ArrowMaskedColor1",
     "Mask outside the sweep arc; only its alpha byte counts. `0x00000000` hides the texture "
     "there."},
    {"gauge", "ArrowMaskedColor2",
     "Mask inside the sweep arc; only its alpha byte counts. `0xFF000000` shows the texture "
     "there in full."},
    {"gauge", "ArrowTexture",
     "The needle, pointing left: its tip at the left edge, its axis along the texture's "
     "horizontal middle. It is drawn twice as long as high."},
    {"gauge", "ArrowMaskedTexture",
     "The picture the sweep arc is cut from, usually a ring, stretched over the gauge's "
     "square."},
    {"gauge", "ArrowPerfectZoneColor",
     "Tint of the needle while the engine is in the perfect-shift zone (tachometer only); 0 "
     "keeps `ArrowColor`."},
    {"gauge", "ArrowMaskedPerfectZoneColor",
     "Tint of the sweep arc in the perfect-shift zone (tachometer only); 0 keeps "
     "`ArrowMaskedColor`. `ArrowMaskedMaxColor` wins over it."},
    {"gauge", "ArrowTextureBlendMode", "Blend mode of `ArrowTexture`."},
    {"gauge", "ArrowMaskedTextureBlendMode", "Blend mode of `ArrowMaskedTexture`."},
    {"gauge", "ArrowMaskedMinOffset",
     "Degrees by which the start of the sweep arc is moved back, counter-clockwise, so that "
     "the arc can begin before the needle's 0."},
    {"gauge", "BackgroundColor", "Tint of `BackgroundTexture`."},
    {"gauge", "BackgroundTexture",
     "The dial plate, stretched over the gauge's square and drawn first."},
    {"gauge", "BackgroundTextureBlendMode", "Blend mode of `BackgroundTexture`."},
    {"gauge", "NumbersMaskedSize", "Side in pixels of the mask that cuts the zone arc."},
    {"gauge", "NumbersMaxThreshold",
     "How far below the redline (in thousands of RPM) the numbers take `NumbersMaxColor`; 0 "
     "or less (the default): never. On gauges other than the tachometer any threshold above "
     "0 selects it all the time."},
    {"gauge", "NumbersColor", "Tint of `NumbersTexture`."},
    {"gauge", "NumbersMaxColor", "Tint of the numbers near and above the redline."},
    {"gauge", "NumbersTexture",
     "Ticks and numerals of the dial, stretched over the gauge's square and drawn over the "
     "background."},
    {"gauge", "NumbersTextureBlendMode", "Blend mode of `NumbersTexture`."},
    {"gauge", "NumbersMaskedTextureBlendMode", "Blend mode of `NumbersMaskedTexture`."},
    {"gauge", "NumbersMaskedColor", "Tint of the zone arc."},
    {"gauge", "NumbersMaskedColor1", "Mask outside the zone arc; only its alpha byte counts."},
    {"gauge", "NumbersMaskedColor2", "Mask inside the zone arc; only its alpha byte counts."},
    {"gauge", "NumbersMaskedMaxOffset",
     "Degrees added to the end of the zone arc, clockwise, so that it can reach past "
     "`Value`."},
    {"gauge", "NumbersMaskedTexture",
     "The picture the zone arc is cut from (a ring, or the numbers in red), stretched over "
     "the gauge's square."},

    // Bars.
    {"bar", "FilledTexture",
     "The full bar. The part that matches the value is drawn over the background, at the "
     "scale of the whole texture."},
    {"bar", "FilledColor", "Tint of the filled part."},
    {"bar", "FilledPerfectZoneColor",
     "Tint of the filled part while the engine is in the perfect-shift zone (tachometer bar "
     "only); 0 keeps `FilledColor`."},
    {"bar", "FilledTextureBlendMode", "Blend mode of `FilledTexture`."},
    {"bar", "BackgroundColor", "Tint of `BackgroundTexture`."},
    {"bar", "BackgroundTexture", "The empty bar, stretched over the `Size` × `Size` square."},
    {"bar", "BackgroundTextureBlendMode", "Blend mode of `BackgroundTexture`."},
    {"bar", "Value",
     "The value of a full bar: thousands of RPM for the tachometer bar, 1 for the nitrous and "
     "speedbreaker levels. Must not be 0."},
    {"bar", "Direction",
     "0: fills from the left edge to the right; 1: from the bottom edge up; 2: from the right "
     "edge to the left. Other values act as 0."},

    // Digits.
    {"digit", "DigitsTexture",
     "A strip of 12 cells of equal width: the digits 0 to 9, then the symbols for neutral and "
     "reverse. A digit is drawn `Size` high, as wide as the cell's proportions in the image "
     "file make it."},
    {"digit", "DigitsTextureBlendMode", "Blend mode of the digit strips."},
    {"digit", "BackgroundColor",
     "When not 0: the cell of the digit 8 is drawn in this colour under every digit, like the "
     "unlit segments of a display."},

    // Readouts.
    {"digital", "DigitsTexture1",
     "Speed only: the strip of the tens digit, in place of `DigitsTexture`; empty uses "
     "`DigitsTexture`."},
    {"digital", "DigitsTexture2",
     "Speed only: the strip of the hundreds digit, in place of `DigitsTexture`."},
    {"digital", "Distance",
     "Space added between neighbouring digits, in reference units: digits stand `Size` + "
     "`Distance` apart, right edge to right edge. Cells narrower than `Size` need a negative "
     "value to close the gap."},
    {"digital", "DigitsMode",
     "Speed: 0 shows three digits with leading zeros (with a `BackgroundColor`, leading places "
     "show only the background); 1 only the digits the speed needs, the ones digit at "
     "`PositionX`; 2 the same, centred in the space of three digits. Engine speed: 0 shows "
     "four digits with leading zeros; 1 only the digits the RPM needs (none from 10000 RPM "
     "up)."},

    // UNITS.
    {"units", "UnitsTexture",
     "Two labels of equal width side by side: the left half is shown for miles per hour, the "
     "right half for km/h. The shown half is drawn 2 × `Size` wide and `Size` high."},
    {"units", "UnitsTextureBlendMode", "Blend mode of `UnitsTexture`."},

    // SHIFT_ICON.
    {"shift icon", "IconTexture", "The icon, stretched over the `Size` × `Size` square."},
    {"shift icon", "BlinkMode",
     "0: steady. 1: blinks, off for half a second, then on for half a second. 2: pulses, its "
     "alpha rising from 0 to 128 and back every half second (the alpha of `Color` is not "
     "used). Other values: never shown."},
    {"shift icon", "IconTextureBlendMode", "Blend mode of `IconTexture`."},
};

}  // namespace

std::span<const KeyDescription> KeyDescriptions() { return kKeys; }
std::span<const RecordDescription> RecordDescriptions() { return kRecords; }
