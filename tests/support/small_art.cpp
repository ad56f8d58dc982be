#include "support/small_art.h"

#include <filesystem>

#include "sample_hud.h"
#include "support/image_files.h"

bool WriteSampleGameWithSmallArt(const std::string& hostFolder) {
  namespace fs = std::filesystem;
  if (!WriteSampleGame(hostFolder)) return false;
  const fs::path hudFolder = fs::path(hostFolder) / "scripts" / "Dashwright";
  for (const fs::directory_entry& entry : fs::directory_iterator(hudFolder)) {
    const fs::path extension = entry.path().extension();
    if ((extension == ".png" || extension == ".dds") &&
        !imagefiles::WriteFile(entry.path().string(),
                               imagefiles::PngBytes(imagefiles::Filled(8, 8, 0xC0F0A040))))
      return false;
  }
  return true;
}
