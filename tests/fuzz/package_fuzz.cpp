// HUD package reading over fuzzed archives: no input may crash it, unpack
// more than the limits allow, or pass a name that would leave its folder.
#include <cctype>
#include <string>
#include <vector>

#include "fuzz_game.h"
#include "hud_package.h"
#include "zip_archive.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> archive(data, data + size);
  HudPackage package;
  std::string error;
  if (!ReadHudPackage(archive, package, error)) {
    Require(!error.empty() && error.find('\n') == std::string::npos,
            "a refusal is one line that says something");
    return 0;
  }
  uint64_t unpacked = 0;
  for (const ZipEntry& file : package.files) {
    Require(UnsafeEntryName(file.name).empty(), "every name stays below the game folder");
    Require(Lower(file.name).starts_with(Lower(package.folder)),
            "every file lies in the HUD's folder");
    unpacked += file.bytes.size();
  }
  Require(package.files.size() <= 1000, "at most 1,000 entries");
  Require(unpacked <= uint64_t{64} << 20, "at most 64 MB unpacked");
  Require(!package.hudFile.empty(), "the package has its HUD file");
  return 0;
}
