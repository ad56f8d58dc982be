#include "core/debug_overlay.h"

#include "config/number_text.h"
#include "core/delta_time.h"
#include "core/recorder.h"
#include "game/value_sources.h"

ID3DXFont* debugFont = nullptr;

namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kRecordingRed = 0xFFFF3030;

// As printf would write in the "C" locale, whatever locale the game has
// set: the decimal separator must stay a point.
std::string Fixed6(float value) { return number_text::Fixed(value, 6); }

std::string General6(float value) { return number_text::General(value, 6); }

}  // namespace

void DrawDebugInfo(int drawTimeUs, IDirect3DDevice9* device) {
  DrawDebugLine("RPM=" + Fixed6(RpmThousands() * 1000), 0, device, kWhite);
  DrawDebugLine("RedLine=" + Fixed6(RedlineThousands() * 1000), 1, device, kWhite);
  DrawDebugLine("Speed=" + Fixed6(SpeedDisplay()), 2, device, kWhite);
  DrawDebugLine("NOS=" + Fixed6(NosLevel()), 3, device, kWhite);
  DrawDebugLine("SpeedBreaker=" + Fixed6(SpeedbreakerLevel()), 4, device, kWhite);
  DrawDebugLine("Boost=" + Fixed6(BoostClamped()), 5, device, kWhite);
  DrawDebugLine("TIME(microsec)=" + std::to_string(drawTimeUs), 6, device, kWhite);
  DrawDebugLine("DeltaTime=" + General6(deltaTime), 7, device, kWhite);
  if (std::string status = RecordingStatus(); !status.empty())
    DrawDebugLine(status, 8, device, kRecordingRed);
}

void DrawDebugLine(std::string text, int line, IDirect3DDevice9* device, D3DCOLOR color) {
  if (!debugFont) {
    ID3DXFont* font = nullptr;
    if (FAILED(D3DXCreateFontA(device, 22, 0, 400, 1, FALSE, 1, 0, 4, 0, "Arial", &font)))
      font = nullptr;
    // Without a font there is nothing to draw with; the next line tries again.
    if (!font) return;
    debugFont = font;
  }
  RECT font_rect{10, line * 30, 100, (line + 1) * 30};
  debugFont->DrawTextA(nullptr, text.c_str(), -1, &font_rect, DT_NOCLIP, color);
}
