// Recording a drive through the frame driver, as the game's frames reach
// it: the record key beside the reload key, the file's rows against the
// telemetry each frame was fed (through device resets, reloads and a change
// of car), the limits, the overlay, and disks and folders that refuse the
// file while the HUD goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/delta_time.h"
#include "core/frame_driver.h"
#include "core/recorder.h"
#include "core/recording_columns.h"
#include "core/recording_writer.h"
#include "standin/control.h"
#include "support/render_fixture.h"
#include "telemetry_slots.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReloadKey = 0x74;  // F5
constexpr int kRecordKey = 0x77;  // F8
constexpr int64_t kFrame = 16'667'000;
// Reads back as no load: the settings hold no ShakeAmount.
constexpr float kNotLoaded = -1;
// GetLocalTime's answer while the tests record.
constexpr SYSTEMTIME kLocalTime{2026, 12, 2, 15, 23, 5, 9, 412};
constexpr char kFileName[] = "20261215-230509.csv";

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// A recording's file: its header and its rows, split at the commas. Every
// line must end in CR LF.
struct RecordedFile {
  bool exists = false;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

RecordedFile ReadRecording(const std::string& path) {
  RecordedFile file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return file;
  file.exists = true;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at byte " << start;
    if (end == std::string::npos) break;
    const std::vector<std::string> fields = Fields(text.substr(start, end - start));
    if (file.header.empty())
      file.header = fields;
    else
      file.rows.push_back(fields);
    start = end + 2;
  }
  return file;
}

class Recording : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    standin::UseManualClock(true);
    standin::SetLocalTime(kLocalTime);
    lastFrameTime = PerformanceClock::now();
    lastCarName.clear();
    currentCarHasHud = false;
    for (const char* hudFolder : {"scripts/Gauges", "CARS/Own1/Dashwright"}) {
      Write(std::string(hudFolder) + "/hud.ini",
            "[BACKGROUND]\nEnabled=1\nSize=540\nColor=0xFFFFFFFF\nTexture=panel.png\n");
      Texture(std::string(hudFolder) + "/panel.png", imagefiles::Filled(4, 4, 0xFF20A040));
    }
    game.redline = 7500;
    game.rpm = 2210.5f;
    game.speed = 48.25f;
    game.gear = 3;
    game.car = "Plain1";
    Settings(kRecordKey);
  }
  void TearDown() override {
    FinishRecordings();
    standin::JoinThreads();
    ReleaseHud(nullptr, nullptr);
    standin::LimitDiskSpace(std::nullopt);
    standin::SetFolderReadOnly("scripts", false);
    standin::SetFolderReadOnly("scripts\\Dashwright-recordings", false);
    standin::SetLocalTime(std::nullopt);
    recordingLimits = RecordingLimits{};
    RenderFixture::TearDown();
  }

  void Write(const std::string& relative, const std::string& text) {
    const fs::path file = fs::path(folder) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void Settings(int recordKey) {
    Write("scripts/Dashwright.ini",
          "[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\nCustomCarHUDs=1\nShowDebugInfo=1\n"
          "HotReloadKey=" +
              std::to_string(kReloadKey) + "\nRecordKey=" + std::to_string(recordKey) + "\n");
    LoadConfig();
  }
  // One frame of the game `nanoseconds` after the one before, with
  // RenderHud inside its EndScene; the call log holds its calls.
  void Frame(int64_t nanoseconds = kFrame) {
    standin::AdvanceClock(nanoseconds);
    standin::ClearCallLog();
    hudConfig.ShakeAmount = kNotLoaded;
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    RenderHud(device);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }
  void PressedFrame(int key, int64_t nanoseconds = kFrame) {
    standin::PressKey(key);
    Frame(nanoseconds);
  }
  void Reset() {
    D3DPRESENT_PARAMETERS params{};
    ReleaseHud(device, &params);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
  }
  bool Reloaded() const { return hudConfig.ShakeAmount != kNotLoaded; }
  bool Drawn() const { return !standin::CallsNamed("ID3DXSprite::Draw").empty(); }
  // The overlay's ninth line in the last frame; empty when there is none.
  std::string StatusLine() const {
    const std::vector<standin::Call> lines = standin::CallsNamed("ID3DXFont::DrawTextA");
    return lines.size() > 8 ? lines[8].text : std::string();
  }
  std::string RecordingPath(const std::string& name = kFileName) const {
    return folder + "/scripts/Dashwright-recordings/" + name;
  }
  std::vector<std::string> RecordingNames() const {
    std::vector<std::string> names;
    if (!fs::exists(folder + "/scripts/Dashwright-recordings")) return names;
    for (const auto& entry : fs::directory_iterator(folder + "/scripts/Dashwright-recordings"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The length of a row of the game's current values.
  size_t RowLength(int64_t nanoseconds = kFrame) {
    char row[kMaxRecordingLine];
    std::string car;
    return WriteRecordingRow(row, car, nanoseconds);
  }
  size_t HeaderLength() {
    char header[kMaxRecordingLine];
    return WriteRecordingHeader(header);
  }
};

// The columns are the preview's names in its order, read through the very
// operations the preview's slots name, then the frame's time.
TEST(RecordingColumns, AreThePreviewsSlotsInOrderThenTheFrameTime) {
  ASSERT_EQ(kTelemetryColumns.size(), kTelemetrySlots.size());
  std::string names;
  for (size_t i = 0; i < kTelemetrySlots.size(); ++i) {
    const TelemetrySlot& slot = kTelemetrySlots[i];
    const TelemetryColumn& column = kTelemetryColumns[i];
    SCOPED_TRACE(slot.name);
    EXPECT_STREQ(column.name, slot.name);
    if (const auto* real = std::get_if<TelemetryBinding<float>>(&slot.binding)) {
      EXPECT_EQ(column.kind, TelemetryColumn::kReal);
      EXPECT_TRUE(column.real == real->get);
    } else if (const auto* whole = std::get_if<TelemetryBinding<int>>(&slot.binding)) {
      EXPECT_EQ(column.kind, TelemetryColumn::kWhole);
      EXPECT_TRUE(column.whole == whole->get);
    } else if (const auto* flag = std::get_if<TelemetryBinding<bool>>(&slot.binding)) {
      EXPECT_EQ(column.kind, TelemetryColumn::kFlag);
      EXPECT_TRUE(column.flag == flag->get);
    } else {
      EXPECT_EQ(column.kind, TelemetryColumn::kCarName);
    }
    names += std::string(slot.name) + ",";
  }
  char header[kMaxRecordingLine];
  const size_t length = WriteRecordingHeader(header);
  EXPECT_EQ(std::string(header, length), names + "dt\r\n");
}

// Every drawn frame from the press to the next press is one row of exactly
// the values the HUD was fed, and a device reset, a reload and a change of
// car each put what was recorded so far on the disk without ending the
// recording.
TEST_F(Recording, RowsAreTheFramesValuesThroughResetsReloadsAndACarChange) {
  // What happens before the frame is drawn. A new car whose HUD is another
  // reloads by itself.
  enum Before { kNothing, kDeviceReset, kReload, kNewCarsHud };
  struct Row {
    float rpm, speed;
    int gear;
    const char* car;
    float nos, boost, speedbreaker, shake;
    int nosCount;
    bool perfect, metric;
    int64_t nanoseconds;  // since the frame before
    const char* dt;
    Before before = kNothing;
  };
  const Row table[] = {
      // Idle in neutral (gear 1), then the launch and the shifts.
      {850, 0, 1, "Plain1", 1, -0.35f, 1, 0, 3, false, true, kFrame, "16.667"},
      {7150, 187.4f, 5, "Plain1", 0.75f, 14.2f, 0.5f, 0.125f, 3, true, true, kFrame, "16.667"},
      {7150, 187.4f, 5, "Plain1", 0.75f, 14.2f, 0.5f, 0.125f, 3, true, true, 33'334'000, "33.334",
       kDeviceReset},
      {3420.5f, 95.25f, 3, "Plain1", 0.5f, 2.5f, 0.25f, 0, 2, false, false, 15'900'123, "15.900",
       kReload},
      {6100, 120.8f, 4, "Own1", 0.25f, 9.75f, 1, 0.5f, 2, false, false, 17'000'000, "17.000",
       kNewCarsHud},
      {6120, 121.3f, 4, "Own1", 0, 10, 1, 0.5f, 1, true, false, 999'999, "0.999", kDeviceReset},
      // A car whose name the script's commas would split.
      {7499.99f, 240, 7, "Own,Two", 0, -20, 0, 2, 1, false, true, kFrame, "16.667", kNewCarsHud},
  };
  Frame();  // the HUD is built; nothing is recorded yet
  ASSERT_FALSE(recording);
  standin::PressKey(kRecordKey);
  for (size_t i = 0; i < std::size(table); ++i) {
    const Row& r = table[i];
    SCOPED_TRACE(testing::Message() << "row " << i);
    if (r.before == kDeviceReset) {
      Reset();
      WriteHandedOverBlocks();
      EXPECT_EQ(ReadRecording(RecordingPath()).rows.size(), i) << "flushed by the reset";
    }
    if (r.before == kReload) standin::PressKey(kReloadKey);
    game.rpm = r.rpm;
    game.speed = r.speed;
    game.gear = r.gear;
    game.car = r.car;
    game.nos = r.nos;
    game.boost = r.boost;
    game.speedbreaker = r.speedbreaker;
    game.shake = r.shake;
    game.nosCount = r.nosCount;
    game.perfect = r.perfect;
    game.metric = r.metric;
    Frame(r.nanoseconds);
    EXPECT_TRUE(recording);
    EXPECT_TRUE(Drawn());
    EXPECT_EQ(Reloaded(), r.before == kReload || r.before == kNewCarsHud);
    if (r.before == kReload || r.before == kNewCarsHud) {
      WriteHandedOverBlocks();
      EXPECT_EQ(ReadRecording(RecordingPath()).rows.size(), i) << "flushed by the reload";
    }
    if (r.before == kNewCarsHud) {
      EXPECT_EQ(hudFolder,
                std::string(r.car) == "Own1" ? "CARS\\Own1\\Dashwright\\" : "scripts\\Gauges\\");
    }
  }
  PressedFrame(kRecordKey);
  EXPECT_FALSE(recording);
  standin::JoinThreads();  // the writer ends once the file is closed

  EXPECT_EQ(RecordingNames(), std::vector<std::string>{kFileName});
  const RecordedFile file = ReadRecording(RecordingPath());
  std::vector<std::string> header;
  for (const TelemetrySlot& slot : kTelemetrySlots) header.push_back(slot.name);
  header.push_back("dt");
  EXPECT_EQ(file.header, header);
  ASSERT_EQ(file.rows.size(), std::size(table));
  for (size_t i = 0; i < std::size(table); ++i) {
    const Row& r = table[i];
    SCOPED_TRACE(testing::Message() << "row " << i);
    const std::vector<std::string>& f = file.rows[i];
    ASSERT_EQ(f.size(), header.size());
    const auto real = [&](size_t column) { return std::strtof(f[column].c_str(), nullptr); };
    EXPECT_EQ(real(0), r.rpm);
    EXPECT_EQ(real(1), 7500.0f);
    EXPECT_EQ(real(2), r.speed);
    EXPECT_EQ(f[3], std::to_string(r.gear));
    EXPECT_EQ(real(4), r.boost);
    EXPECT_EQ(real(5), r.nos);
    EXPECT_EQ(f[6], std::to_string(r.nosCount));
    EXPECT_EQ(real(7), r.speedbreaker);
    EXPECT_EQ(real(8), r.shake);
    EXPECT_EQ(f[9], r.metric ? "1" : "0");
    EXPECT_EQ(f[10], r.perfect ? "1" : "0");
    // hasboost, hasnos, hasnoscount as the scripted game has them, then
    // hasspeedbreaker and ready.
    EXPECT_EQ((std::vector<std::string>(f.begin() + 11, f.begin() + 16)),
              (std::vector<std::string>{"0", "0", "0", "1", "1"}));
    EXPECT_EQ(f[16], std::string(r.car) == "Own,Two" ? "Own_Two" : r.car);
    EXPECT_EQ(f[17], r.dt);
  }
}

// The reload key wins a frame in which both keys are pressed: the record
// press is spent, not kept for the next frame. One key for both only
// reloads.
TEST_F(Recording, TheReloadKeyWinsTheFrame) {
  struct Step {
    std::vector<int> keys;
    bool reloaded;
    bool recordingAfter;
  };
  struct Case {
    int recordKey;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {kRecordKey,
       {{{kRecordKey}, false, true},
        {{kRecordKey, kReloadKey}, true, true},
        {{}, false, true},
        {{kRecordKey}, false, false},
        {{kReloadKey, kRecordKey}, true, false},
        {{}, false, false},
        {{kRecordKey}, false, true}}},
      {kReloadKey, {{{kReloadKey}, true, false}, {{}, false, false}, {{kReloadKey}, true, false}}},
  };
  Frame();
  for (const Case& c : cases) {
    Settings(c.recordKey);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "record key " << c.recordKey << ", step " << i);
      for (int key : c.steps[i].keys) standin::PressKey(key);
      Frame();
      EXPECT_EQ(Reloaded(), c.steps[i].reloaded);
      EXPECT_EQ(recording, c.steps[i].recordingAfter);
      EXPECT_TRUE(Drawn());
    }
    if (recording) PressedFrame(kRecordKey);
  }
}

// A recording stops by itself before a row would take it past 30 minutes
// of frame time or past the size limit; the rows before are all in the file.
TEST_F(Recording, StopsByItselfAtItsLimits) {
  EXPECT_EQ(RecordingLimits{}.nanoseconds, int64_t{30} * 60 * 1'000'000'000);
  EXPECT_EQ(RecordingLimits{}.bytes, uint64_t{64} * 1024 * 1024);
  const size_t header = HeaderLength();
  const size_t row = RowLength(7 * kFrame);
  struct Case {
    const char* what;
    int64_t frame;  // nanoseconds a frame
    // The size limit beyond the header and three rows; none: the default.
    std::optional<int> slack;
    size_t rows;
    RecordingEnd end;
    const char* status;
  };
  const Case cases[] = {
      {"7-minute frames pass 30 minutes in the fifth", 7 * 60'000'000'000, std::nullopt, 4,
       RecordingEnd::kTimeLimit, "REC stopped: 30 minutes recorded"},
      {"6-minute frames reach 30 minutes in the fifth", 6 * 60'000'000'000, std::nullopt, 5,
       RecordingEnd::kTimeLimit, "REC stopped: 30 minutes recorded"},
      {"three rows fill the file to the byte", 7 * kFrame, 0, 3, RecordingEnd::kSizeLimit,
       "REC stopped: 0 MB recorded"},
      {"a byte short of three rows", 7 * kFrame, -1, 2, RecordingEnd::kSizeLimit,
       "REC stopped: 0 MB recorded"},
  };
  Frame();
  int recordings = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recordingLimits = RecordingLimits{};
    if (c.slack) recordingLimits.bytes = header + 3 * row + *c.slack;
    // A second apart, in files of their own.
    SYSTEMTIME time = kLocalTime;
    time.wSecond = static_cast<WORD>(10 + recordings++);
    standin::SetLocalTime(time);
    PressedFrame(kRecordKey, c.frame);
    size_t frames = 1;
    while (recording && frames < 20) {
      Frame(c.frame);
      ++frames;
    }
    EXPECT_FALSE(recording);
    EXPECT_EQ(frames, c.rows + 1) << "the frame that would pass the limit ends it";
    if (recording) PressedFrame(kRecordKey);  // the writer ends with the recording
    EXPECT_EQ(LastRecordingEnd(), c.end);
    EXPECT_EQ(StatusLine(), c.status);
    EXPECT_TRUE(Drawn());
    standin::JoinThreads();
    char name[32];
    std::snprintf(name, sizeof name, "20261215-2305%02u.csv", time.wSecond);
    const RecordedFile file = ReadRecording(RecordingPath(name));
    EXPECT_EQ(file.rows.size(), c.rows);
    if (c.end == RecordingEnd::kSizeLimit) {
      EXPECT_LE(fs::file_size(RecordingPath(name)), recordingLimits.bytes);
    }
  }
}

// While recording the overlay's last line says so with the frame time
// recorded, in minutes and seconds.
TEST_F(Recording, OverlayShowsRecAndTheElapsedTime) {
  struct Step {
    int64_t frame;
    const char* status;
  };
  const Step steps[] = {
      {kFrame, "REC 0:00"},     {59'000'000'000, "REC 0:59"}, {983'000'000, "REC 0:59"},
      {17'000'000, "REC 1:00"}, {61'500'000'000, "REC 2:01"}, {8 * 60'000'000'000, "REC 10:01"},
  };
  Frame();
  standin::PressKey(kRecordKey);
  for (const Step& step : steps) {
    Frame(step.frame);
    EXPECT_EQ(StatusLine(), step.status) << "after a frame of " << step.frame << " ns";
  }
  PressedFrame(kRecordKey);
  EXPECT_EQ(StatusLine(), "") << "a recording stopped by its key leaves no line";
}

// A disk that fills up or a folder that refuses the file stops the
// recording at the next frame, with a line on the overlay; the HUD draws
// on, and what the disk took stays in the file.
TEST_F(Recording, AFileThatCannotBeWrittenStopsTheRecordingAndNothingElse) {
  struct Case {
    const char* what;
    bool diskFull;
    const char* readOnly;  // a folder, as the plug-in names it
    bool folderExists;
    const char* status;
    int keptRows;  // -1: no file
  };
  const Case cases[] = {
      {"the disk fills during the second flush", true, nullptr, false, "REC stopped: disk full", 4},
      {"scripts is read-only: no folder for recordings", false, "scripts", false,
       "REC stopped: cannot write to scripts\\Dashwright-recordings", -1},
      {"the recordings folder is read-only", false, "scripts\\Dashwright-recordings", true,
       "REC stopped: cannot write to scripts\\Dashwright-recordings", -1},
  };
  Frame();
  const size_t header = HeaderLength();
  const size_t row = RowLength();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder + "/scripts/Dashwright-recordings");
    if (c.folderExists) fs::create_directories(folder + "/scripts/Dashwright-recordings");
    if (c.readOnly) standin::SetFolderReadOnly(c.readOnly, true);
    // Room for the header and four rows, and some bytes more.
    if (c.diskFull) standin::LimitDiskSpace(header + 4 * row + 10);

    PressedFrame(kRecordKey);
    // A refused header may already show in the first frame.
    if (c.diskFull) {
      EXPECT_EQ(StatusLine(), "REC 0:00");
    }
    for (int frame = 0; frame < 3; ++frame) Frame();
    // The writer is never waited for: a failure shows in a frame after it,
    // at the latest in the one after the writing is done.
    for (int flush = 0; flush < 2 && recording; ++flush) {
      Reset();
      WriteHandedOverBlocks();
      Frame();
      if (recording) {
        Frame();
        Frame();
      }
    }
    EXPECT_FALSE(recording);
    EXPECT_EQ(LastRecordingEnd(), RecordingEnd::kWriteFailed);
    for (int frame = 0; frame < 3; ++frame) {
      EXPECT_TRUE(Drawn());
      EXPECT_EQ(StatusLine(), c.status);
      Frame();
    }
    if (recording) PressedFrame(kRecordKey);  // the writer ends with the recording
    standin::JoinThreads();
    const RecordedFile file = ReadRecording(RecordingPath());
    EXPECT_EQ(file.exists, c.keptRows >= 0);
    if (c.keptRows >= 0) {
      EXPECT_EQ(file.rows.size(), static_cast<size_t>(c.keptRows));
    }
    EXPECT_EQ(standin::MessageBoxes().size(), 0u) << "the game is not interrupted";

    standin::LimitDiskSpace(std::nullopt);
    if (c.readOnly) standin::SetFolderReadOnly(c.readOnly, false);
  }
}

// A start while the writer may still be flushing the recording before gets
// a file of its own, also within one second; a name already taken is left
// alone.
TEST_F(Recording, ASecondRecordingInTheSameSecondGetsItsOwnFile) {
  Write("scripts/Dashwright-recordings/20261215-230509-2.csv", "an earlier drive\r\n");
  Frame();
  const int rowsOf[] = {2, 3, 1};
  for (int rows : rowsOf) {
    PressedFrame(kRecordKey);
    for (int frame = 1; frame < rows; ++frame) Frame();
    PressedFrame(kRecordKey);
  }
  standin::JoinThreads();
  EXPECT_EQ(RecordingNames(),
            (std::vector<std::string>{"20261215-230509-2.csv", "20261215-230509-3.csv",
                                      "20261215-230509-4.csv", "20261215-230509.csv"}));
  std::ifstream earlier(RecordingPath("20261215-230509-2.csv"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier drive\r\n");
  const char* const names[] = {kFileName, "20261215-230509-3.csv", "20261215-230509-4.csv"};
  for (size_t i = 0; i < std::size(rowsOf); ++i)
    EXPECT_EQ(ReadRecording(RecordingPath(names[i])).rows.size(), static_cast<size_t>(rowsOf[i]))
        << names[i];
}

// Without a thread to write (the studio's WebAssembly build) a recording
// does not start; the HUD draws on, and a later press records.
TEST_F(Recording, NoWriterThreadMeansNoRecording) {
  Frame();
  standin::FailNext("CreateThread");
  PressedFrame(kRecordKey);
  EXPECT_FALSE(recording);
  EXPECT_EQ(LastRecordingEnd(), RecordingEnd::kUnavailable);
  EXPECT_EQ(StatusLine(), "REC unavailable: no writer thread");
  EXPECT_TRUE(Drawn());
  EXPECT_TRUE(RecordingNames().empty());
  PressedFrame(kRecordKey);
  EXPECT_TRUE(recording);
  PressedFrame(kRecordKey);
  standin::JoinThreads();
  EXPECT_EQ(ReadRecording(RecordingPath()).rows.size(), 1u);
}

// The game closing with a recording running: the plug-in's static objects
// end, and every frame recorded is in the file.
TEST_F(Recording, TheGameClosingWritesWhatWasRecorded) {
  Frame();
  EXPECT_EXIT(
      {
        PressedFrame(kRecordKey);
        for (int frame = 1; frame < 5; ++frame) Frame();
        std::exit(recording ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  const RecordedFile file = ReadRecording(RecordingPath());
  EXPECT_EQ(file.rows.size(), 5u);
}

}  // namespace
