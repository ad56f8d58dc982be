// The pictures of a gauge, each filling the gauge's square: the face, the
// ticks and numerals, the rings that the sweep and the red zone are cut
// from, and the needle. Radii are fractions of half the square.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "hud_fonts.h"

namespace art {

// Where the sweep's track and the zone's band lie, shared by the faces that
// show the track and the rings cut from it.
constexpr float kTrackInner = 0.875f, kTrackOuter = 0.935f;
constexpr float kZoneInner = 0.83f, kZoneOuter = 0.862f;

struct FaceLook {
  uint32_t centre;  // face colour in the middle (alpha included)
  uint32_t edge;    // face colour toward the rim
  uint32_t rim;     // the light rim
  uint32_t track;   // the faint track the sweep runs in; 0 for none
};

// A dark disc shading from `centre` to `edge`, with a light rim and the
// sweep's track from `fromAngle` to `toAngle`.
Picture DialFace(unsigned size, const FaceLook& look, float fromAngle, float toAngle);

struct DialScale {
  float minAngle, maxAngle;         // the angles of the first and last label
  std::vector<std::string> labels;  // spread evenly between them
  int minorSteps;                   // ticks per interval between two labels
  float labelHeight;                // capital height as a fraction of the radius
  std::string caption;              // small text in the dial's open bottom
  float captionAt;                  // its centre below the middle, fraction of the radius
  float captionHeight;              // its capital height, fraction of the radius
};

// White ticks and numerals on transparent ground, tinted by the HUD file.
Picture DialNumbers(unsigned size, const HudFonts& fonts, const DialScale& scale);

// A white ring between two radii, softened by `glow` on its outer side: the
// picture a circle mask cuts an arc from.
Picture RingBand(unsigned size, float inner, float outer, float glow);

// A needle pointing left in a `width` × width / 2 picture, its pivot at the
// fraction `centreOffset` of the width from the right end (the gauge's
// ArrowCenterOffset), with a round cap over the pivot.
Picture Needle(unsigned width, float centreOffset);

}  // namespace art
