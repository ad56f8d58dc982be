// The HUD author's checker over fuzzed settings and HUD files: no input may
// crash it, and every finding points at a line that exists.
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "check_game.h"
#include "config/load_config.h"
#include "fuzz_game.h"
#include "game_folder.h"
#include "standin/control.h"

namespace {

// Lines of a file of the game as the checker counts them; 0 when there is
// no such file.
int LinesOf(const std::string& path) {
  std::optional<std::string> content = standin::HeldFile(path);
  if (!content) return 0;
  return 1 + static_cast<int>(std::count(content->begin(), content->end(), '\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzGame game = SplitGameInput(data, size);
  ResetFuzzProcess();
  WriteGame(game);

  GameFolder folder;
  std::string error;
  Require(OpenGameFolder(FuzzGameFolder(), folder, error), "the game folder opens");
  std::string car = IsSafeCarName(game.carName) ? game.carName : std::string();
  // Findings come many to a file: each file is counted once.
  std::map<std::string, int> linesOfFile;
  for (const Finding& finding : CheckGame(folder, car)) {
    Require(!finding.message.empty(), "a finding says something");
    auto [counted, isNew] = linesOfFile.emplace(finding.file, 0);
    if (isNew) counted->second = LinesOf(finding.file);
    int lines = counted->second;
    Require(finding.line >= 1 && finding.line <= std::max(lines, 1),
            "a finding points at a line of its file");
  }
  return 0;
}
