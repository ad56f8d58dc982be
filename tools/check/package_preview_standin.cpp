/*
 * Fills one set of preview options, has DrawPreview render the folder's HUD into a picture and
 * returns that picture encoded as PNG. A failed draw gives an empty vector instead of bytes.
 */
#include "imaging/picture_files.h"
#include "package_preview.h"
#include "preview_run.h"

std::vector<uint8_t> DrawPackagePreview(const std::string& hostFolder, const std::string& car) {
  PreviewOptions options;
  options.width = 1280;
  options.height = 720;
  options.gameFolder = hostFolder;
  options.sets = {
      {"rpm", "7150"},          {"redline", "7500"}, {"speed", "187.4"}, {"gear", "4"},
      {"boost", "12.5"},        {"nos", "0.72"},     {"noscount", "2"},  {"hasnoscount", "1"},
      {"speedbreaker", "0.35"}, {"metric", "1"},     {"hasboost", "1"},  {"hasnos", "1"},
      {"hasspeedbreaker", "1"}, {"ready", "1"}};
  // With an empty name no "car" entry is passed at all.
  if (!car.empty()) options.sets.push_back({"car", car});
  // Faded elements reach their colours over the first frames.
  options.frames = 30;
  Picture picture;
  int status = 0;
  std::string error;
  if (!DrawPreview(options, picture, status, error)) return {};
  return imaging::EncodePng(picture);
}
