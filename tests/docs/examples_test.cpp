// The guide's example HUDs are what it teaches: each must pass the checker
// without a single finding once its textures are written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "check_game.h"
#include "example_art.h"
#include "game_folder.h"
#include "support/temp_folder.h"

namespace {

TEST(GuideExamples, EveryExamplePassesTheChecker) {
  TempFolder folder;
  std::filesystem::copy(DW_DOCS_DIR "/examples", folder.path(),
                        std::filesystem::copy_options::recursive);
  ASSERT_TRUE(WriteExampleTextures(folder.path()));

  int examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (!entry.is_directory()) continue;
    ++examples;
    GameFolder game;
    std::string error;
    ASSERT_TRUE(OpenGameFolder(entry.path().string(), game, error)) << error;
    for (const Finding& finding : CheckGame(game, "")) ADD_FAILURE() << FormatFinding(finding);
  }
  EXPECT_GE(examples, 4);
}

}  // namespace
