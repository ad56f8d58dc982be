// Where each element of the loaded HUD lands on a screen: the box around
// every quad the plug-in's own drawing gives it, as its sprites hand them
// to the stand-in device. Placement is whatever the elements compute, so
// the boxes follow every placement rule the plug-in has, and the tools that
// outline, crop or check a HUD never compute a position themselves.
#pragma once

#include <string>
#include <vector>

#include "scripted_game.h"
#include "system.h"

struct ElementBox {
  std::string section;  // as the HUD file names it: "TACHOMETER_GAUGE"
  // Screen pixels, right and bottom exclusive; a box may reach past the
  // screen's edges, or lie wholly beyond them.
  float left = 0, top = 0, right = 0, bottom = 0;

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool Overlaps(unsigned width, unsigned height) const;
};

// Builds a HUD of hudConfig (loaded as the plug-in loads it) on `device`
// and draws each element outside a scene, so that nothing reaches the back
// buffer, through a range of telemetry: the engine from standstill past the
// redline and the end of the tachometer's scale, one-, two- and
// three-digit speeds, every gear, boost from -20 to 20, nitrous and
// speedbreaker from empty to full, both units and the perfect zone on and
// off. An element's box holds every quad of all of them, needles at every
// angle and the shift icon on. `car` decides what exists as in the game:
// its Has... answers build and show the optional gauges, and its shake is
// left out. The sections are in the file's order; one that drew nothing
// (not enabled, without a texture, hidden for this car) is left out.
// Clears the stand-in's call log, which the measure reads.
std::vector<ElementBox> MeasureElements(IDirect3DDevice9* device, const ScriptedGame& car);

// The same on a stand-in device of its own, `width` × `height`; the
// textures the measure adds to the texture cache are released again.
std::vector<ElementBox> MeasureElements(unsigned width, unsigned height, const ScriptedGame& car);

// The same on `device`, kept by the caller from one HUD to the next: the
// textures the measure adds to the texture cache are released again, and
// the device is left holding none of them.
std::vector<ElementBox> MeasureElementsAndRelease(IDirect3DDevice9* device,
                                                  const ScriptedGame& car);

// The box around all of `boxes`, named "HUD"; false when there are none.
bool UnionBox(const std::vector<ElementBox>& boxes, ElementBox& all);
