// Frames laid out side by side in one picture, row by row, each tile with a
// strip of text under it that says which frame it is and what the telemetry
// was.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "picture.h"
#include "system.h"

class ContactSheet {
 public:
  // Pixels between tiles, and the height of a tile's label strip.
  static constexpr unsigned kGap = 4;
  static unsigned LabelHeight(unsigned frameHeight);
  // The pixels of a sheet, counted without allocating anything.
  static uint64_t PixelCount(unsigned columns, unsigned rows, unsigned frameWidth,
                             unsigned frameHeight);
  // Which frame each tile shows, in tile order: every frame while they fit,
  // else frames spread evenly from the first to the last.
  static std::vector<int> TileFrames(unsigned tiles, int frames);

  // Tiles are frameWidth × frameHeight, cut from each frame at
  // (sourceLeft, sourceTop).
  ContactSheet(unsigned columns, unsigned rows, unsigned frameWidth, unsigned frameHeight,
               unsigned sourceLeft = 0, unsigned sourceTop = 0);
  ~ContactSheet();
  ContactSheet(const ContactSheet&) = delete;
  ContactSheet& operator=(const ContactSheet&) = delete;

  // Copies the tile's part of the back buffer of `frame` into tile `tile`
  // and writes `label` under it.
  void Place(unsigned tile, IDirect3DDevice9* frame, const std::string& label);

  // The sheet as it stands; the sheet is empty afterwards.
  Picture Take() { return std::move(picture_); }

 private:
  // The tile's frame's top-left corner in the sheet.
  unsigned TileX(unsigned tile) const;
  unsigned TileY(unsigned tile) const;

  unsigned columns_, frameWidth_, frameHeight_, sourceLeft_, sourceTop_, labelHeight_;
  Picture picture_;
  // The labels are drawn on a device of their own, one strip at a time.
  IDirect3DDevice9* labelDevice_ = nullptr;
  ID3DXFont* font_ = nullptr;
};
