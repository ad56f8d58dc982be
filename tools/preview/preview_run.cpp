/*
 * Turns the tool's arguments into a written picture, and with --watch does so again after file
 * changes. RunPreview parses the options and calls DrawAndWrite, which has DrawPreview step a
 * PreviewSession through the frames and then writes the result. DrawPreview also fills a
 * PreviewReport, whose file list tells the watch loop what to compare. The watch and the signal
 * handler share one flag, `interrupted`.
 */
#include "preview_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

#include "contact_sheet.h"
#include "frame_label.h"
#include "game/value_sources.h"
#include "imaging/picture_files.h"
#include "preview_session.h"
#include "telemetry_script.h"

namespace {

// Opening the listing is the test: a missing path, a plain file or a folder without read
// permission sets the error.
bool IsReadableFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::directory_iterator listing(path, error);
  return !error;
}

// A given count wins, then the script's rows, then one frame for each tile, 12 for a sheet of 4 by
// 3.
int FrameCount(const PreviewOptions& options, const TelemetryScript& script) {
  if (options.frames > 0) return options.frames;
  if (!script.rows.empty()) return static_cast<int>(script.rows.size());
  if (options.sheetColumns != 0) return static_cast<int>(options.sheetColumns * options.sheetRows);
  return 1;
}

bool WritePicture(const Picture& picture, const std::string& path) {
  const std::string partial = path + ".partial";
  std::error_code error;
  if (imaging::WritePng(partial, picture)) {
    // The rename comes last and within one folder, so the target changes from the old picture to
    // the whole new one in a single step.
    std::filesystem::rename(partial, path, error);
    if (!error) return true;
  }
  std::filesystem::remove(partial, error);
  return false;
}

// What --watch compares: the time and size of each file, or its absence;
// a folder's time changes when a file is added to it or taken away.
using FileStamps = std::map<std::string, std::pair<std::filesystem::file_time_type, uintmax_t>>;

// A path that cannot be looked up gets no entry, so a file that appears or vanishes makes two maps
// differ just as an edit does.
FileStamps Stamps(const std::vector<std::string>& paths) {
  FileStamps stamps;
  for (const std::string& path : paths) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) continue;
    const uintmax_t size =
        std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
    stamps[path] = {time, error ? 0 : size};
  }
  return stamps;
}

Picture Cut(const Picture& frame, const CropBox& crop) {
  // When nothing is to be cut off, the frame is returned whole and the loop is skipped.
  if (crop.width == frame.width && crop.height == frame.height) return frame;
  Picture cut;
  cut.width = crop.width;
  cut.height = crop.height;
  cut.argb.reserve(size_t{crop.width} * crop.height);
  for (unsigned y = 0; y < crop.height; ++y)
    for (unsigned x = 0; x < crop.width; ++x)
      cut.argb.push_back(frame.At(crop.left + x, crop.top + y));
  return cut;
}

// A volatile sig_atomic_t is the type a signal handler may portably write, which is why
// OnInterrupt does nothing more than set it.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

std::string ClockTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace

// On a screen 720 high the margin is 18, so a box from 100.5 to 200 across keeps the columns from
// 82 up to 218. Edges round outwards, so that no partly covered pixel is lost.
CropBox CropToHud(const std::vector<ElementBox>& boxes, unsigned width, unsigned height) {
  // Boxes wholly off the screen are left out first, since they would stretch the union towards an
  // element nobody sees.
  std::vector<ElementBox> onScreen;
  for (const ElementBox& box : boxes)
    if (box.Overlaps(width, height)) onScreen.push_back(box);
  ElementBox all;
  if (!UnionBox(onScreen, all)) return {0, 0, width, height};
  const float margin = std::max(4.0f, static_cast<float>(height) / 40);
  const auto clamp = [](float v, unsigned limit) {
    return static_cast<unsigned>(std::clamp(v, 0.0f, static_cast<float>(limit)));
  };
  const unsigned left = clamp(std::floor(all.left - margin), width);
  const unsigned top = clamp(std::floor(all.top - margin), height);
  const unsigned right = clamp(std::ceil(all.right + margin), width);
  const unsigned bottom = clamp(std::ceil(all.bottom + margin), height);
  return {left, top, right - left, bottom - top};
}

bool DrawPreview(const PreviewOptions& options, Picture& picture, int& status, std::string& error,
                 PreviewReport* report) {
  // Set ahead of each stage, so that an early return carries the right code: 2 while the input is
  // being checked, 1 once the session's work begins.
  status = 2;
  TelemetryScript script;
  if (!options.scriptPath.empty() && !ReadTelemetryScript(options.scriptPath, script, error))
    return false;
  if (!options.gameFolder.empty() && !IsReadableFolder(options.gameFolder)) {
    error = "--game: cannot read the folder '" + options.gameFolder + "'";
    return false;
  }
  const int frames = FrameCount(options, script);

  status = 1;
  PreviewSession session;
  if (!session.Open(options, error)) return false;
  if (options.sweep) {
    // A sweep needs a redline to run past.
    if (!(session.game.redline > 0)) session.game.redline = kDefaultRedline;
    // Read only after the session opened, because --set may have given the redline. The sweep's
    // rows then take the place of the script.
    const float redline = session.game.redline;
    script = SweepScript(frames, redline, SweepTopRpm(redline));
  }

  // The boxes of the HUD the first frame shows; the outlines follow the
  // car's HUD when a script changes the car.
  std::vector<std::string> hudFiles;
  std::vector<ElementBox> boxes;
  CropBox crop{0, 0, options.width, options.height};
  // Frame 0's values go in before measuring, so that the boxes belong to the car the run starts
  // with. The loop applies the same row again.
  script.Apply(0, session.game);
  if (options.outline || options.crop) boxes = MeasureElements(session.device, session.game);
  if (options.crop) crop = CropToHud(boxes, options.width, options.height);

  std::unique_ptr<ContactSheet> sheet;
  std::vector<int> tileFrames;
  if (options.sheetColumns != 0) {
    // Tiles have the size of the crop, which is settled once here and stays the same for all
    // frames, even when the HUD changes later.
    sheet = std::make_unique<ContactSheet>(options.sheetColumns, options.sheetRows, crop.width,
                                           crop.height, crop.left, crop.top);
    tileFrames = ContactSheet::TileFrames(options.sheetColumns * options.sheetRows, frames);
  }
  size_t nextTile = 0;
  for (int frame = 0; frame < frames; ++frame) {
    script.Apply(static_cast<size_t>(frame), session.game);
    // A recording's frames keep the times they were drawn at.
    session.DrawFrame(script.FrameMs(static_cast<size_t>(frame), options.frameMs));
    // Asked after the drawing, when a change of car has taken effect. The first frame only records
    // its file, as its boxes were measured above; later changes measure again.
    if (std::string hud = session.HudFile(); hudFiles.empty() || hudFiles.back() != hud) {
      if (options.outline && !hudFiles.empty())
        boxes = MeasureElements(session.device, session.game);
      hudFiles.push_back(std::move(hud));
    }
    // Drawn before the tile is copied, so that the sheet shows the outlines too.
    if (options.outline) session.DrawOutline(boxes);
    // Frames fill at most one tile each, so the tile list has to rise without repeats; a frame
    // listed twice would hold up the tiles after it.
    if (nextTile < tileFrames.size() && tileFrames[nextTile] == frame) {
      sheet->Place(static_cast<unsigned>(nextTile), session.device,
                   FrameLabel(frame, session.Seconds(), session.game, script, GearCell()));
      ++nextTile;
    }
  }
  // Without a sheet the device still holds the last frame, outline included, and that is the
  // picture.
  picture = sheet ? sheet->Take() : Cut(session.Frame(), crop);
  // The game's frame is opaque whatever alpha its pixels were left with;
  // a picture that kept it would look washed out over a viewer's page.
  for (uint32_t& pixel : picture.argb) pixel |= 0xFF000000;
  const std::vector<std::string> problems = session.Problems();
  if (report) {
    report->hudFiles = hudFiles;
    report->problems = problems;
    report->watched = session.WatchedFiles();
    if (!options.scriptPath.empty()) report->watched.push_back(options.scriptPath);
  }
  status = problems.empty() ? 0 : 3;
  // The result is still true: the picture exists, and `error` merely carries the first problem
  // along with status 3.
  if (!problems.empty()) error = problems.front();
  return true;
}

WatchHooks InterruptibleWatch() {
  return {[] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); },
          [] { return interrupted != 0; }};
}

namespace {

// One drawing and its file: the HUD files to `out`, then the file's name
// (after the time when watching); problems to `err`. The exit status.
int DrawAndWrite(const PreviewOptions& options, std::ostream& out, std::ostream& err,
                 PreviewReport& report) {
  Picture picture;
  int status = 0;
  std::string error;
  report = PreviewReport();
  if (!DrawPreview(options, picture, status, error, &report)) {
    err << "dashwright-preview: " << error << "\n";
    return status;
  }
  for (const std::string& hud : report.hudFiles) out << "hud: " << hud << "\n";
  for (const std::string& problem : report.problems)
    err << "dashwright-preview: " << problem << "\n";
  // A failed write returns 1 even when the drawing had ended with 3.
  if (!WritePicture(picture, options.out)) {
    err << "dashwright-preview: cannot write " << options.out << "\n";
    return 1;
  }
  // endl flushes, so that someone watching sees the line at once.
  out << (options.watch ? ClockTime() + " " : "") << options.out << std::endl;
  return status;
}

}  // namespace

int RunPreview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const WatchHooks& watch) {
  PreviewOptions options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    err << "dashwright-preview: " << error << "\n" << kPreviewUsage;
    return 2;
  }
  if (options.help) {
    out << kPreviewUsage;
    return 0;
  }
  PreviewReport report;
  const int status = DrawAndWrite(options, out, err, report);
  // Bad input ends the run even with --watch, while a picture drawn with problems, status 3, goes
  // on to be watched.
  if (!options.watch || status == 2) return status;

  // Cleared before the handler goes in, or an interrupt from an earlier watch in the same process
  // would end this one at once.
  interrupted = 0;
  const auto previous = std::signal(SIGINT, OnInterrupt);
  FileStamps stamps = Stamps(report.watched);
  while (!watch.stop()) {
    watch.pause();
    FileStamps now = Stamps(report.watched);
    if (now == stamps) continue;
    // A copy, because the drawing below replaces the report and its list.
    const std::vector<std::string> looked = report.watched;
    DrawAndWrite(options, out, err, report);
    // The times from before the drawing, so that an edit made while it drew
    // is seen on the next look; anew when the drawing used other files.
    stamps = report.watched == looked ? std::move(now) : Stamps(report.watched);
  }
  // Gives the interrupt back to whatever handled it before the watch.
  std::signal(SIGINT, previous);
  return 0;
}
