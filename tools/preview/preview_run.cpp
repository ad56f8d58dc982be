#include "preview_run.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "contact_sheet.h"
#include "frame_label.h"
#include "imaging/picture_files.h"
#include "preview_session.h"
#include "telemetry_script.h"

namespace {

bool IsReadableFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::directory_iterator listing(path, error);
  return !error;
}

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
    std::filesystem::rename(partial, path, error);
    if (!error) return true;
  }
  std::filesystem::remove(partial, error);
  return false;
}

}  // namespace

bool DrawPreview(const PreviewOptions& options, Picture& picture, int& status, std::string& error) {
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
    if (!(session.game.redline > 0)) session.game.redline = kSweepRedline;
    const float redline = session.game.redline;
    script = SweepScript(frames, redline, SweepTopRpm(redline));
  }

  std::unique_ptr<ContactSheet> sheet;
  std::vector<int> tileFrames;
  if (options.sheetColumns != 0) {
    sheet = std::make_unique<ContactSheet>(options.sheetColumns, options.sheetRows, options.width,
                                           options.height);
    tileFrames = ContactSheet::TileFrames(options.sheetColumns * options.sheetRows, frames);
  }
  size_t nextTile = 0;
  for (int frame = 0; frame < frames; ++frame) {
    script.Apply(static_cast<size_t>(frame), session.game);
    session.DrawFrame(options.frameMs);
    if (nextTile < tileFrames.size() && tileFrames[nextTile] == frame) {
      sheet->Place(static_cast<unsigned>(nextTile), session.device,
                   FrameLabel(frame, session.Seconds(), session.game, script));
      ++nextTile;
    }
  }
  picture = sheet ? sheet->Take() : session.Frame();
  status = 0;
  return true;
}

int RunPreview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
  Picture picture;
  int status = 0;
  if (!DrawPreview(options, picture, status, error)) {
    err << "dashwright-preview: " << error << "\n";
    return status;
  }
  if (!WritePicture(picture, options.out)) {
    err << "dashwright-preview: cannot write " << options.out << "\n";
    return 1;
  }
  out << options.out << "\n";
  return 0;
}
