// On Windows the checker has no device to draw on: its packages go without
// a preview, which the studio's Export HUD draws.
#include "package_preview.h"

std::vector<uint8_t> DrawPackagePreview(const std::string&, const std::string&) { return {}; }
