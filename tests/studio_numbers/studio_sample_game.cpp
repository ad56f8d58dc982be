// studio_sample_game OUTDIR: writes the sample game folder (the settings
// and the default HUD) that the preview draws without --game, for the
// module's test under node, which hands its files to the module as the page
// hands an author's.
#include <cstdio>

#include "sample_hud.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: studio_sample_game OUTDIR\n");
    return 2;
  }
  if (!WriteSampleGame(argv[1])) {
    std::fprintf(stderr, "studio_sample_game: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
