#include "core/auto_reload.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "config/config_keys.h"
#include "config/game_files.h"
#include "config/hud_config.h"
#include "config/ini_reader.h"
#include "config/load_config.h"
#include "core/performance_clock.h"
#include "render/texture_cache.h"
#include "system.h"

std::atomic<bool> autoReloadDue{false};

namespace {

constexpr std::chrono::milliseconds kCheckInterval{1000};
// The settings file and the HUD file come first in every list.
constexpr size_t kConfigFiles = 2;

// What a check compares; a file that is not there is a state too, so that
// one saved by deleting and renaming is seen once it is back.
struct FileState {
  bool present = false;
  uint64_t size = 0;
  uint64_t lastWrite = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

FileState StateOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
  return {true, uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow,
          uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime};
}

struct WatchedFile {
  std::string path;
  FileState loaded;  // when the loader read it
  FileState seen;    // at the latest check
};

// One per thread started; the thread deletes it when it ends.
struct Watcher {
  HANDLE wake;
  // Set when the watcher is started, so that the first check falls a
  // second after the files were handed over, however late the thread runs.
  PerformanceClock::time_point next;
};

struct Watch {
  std::mutex mutex;
  Watcher* active = nullptr;  // the watcher at work; null when none is
  std::vector<WatchedFile> files;
  uint32_t version = 0;  // of `files`: a check of an older list counts for nothing
  std::atomic<uint32_t> checks{0};
};

// Never destroyed: a watcher let go may still wake up while the process
// exits.
Watch& State() {
  static Watch* watch = new Watch;
  return *watch;
}

bool IsActive(const Watcher* self) {
  Watch& w = State();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.active == self;
}

// The states are read without the lock, so that handing over a list never
// waits for the disk.
void Check(const Watcher* self) {
  Watch& w = State();
  std::vector<std::string> paths;
  uint32_t version;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.active != self) return;
    version = w.version;
    for (const WatchedFile& file : w.files) paths.push_back(file.path);
  }
  std::vector<FileState> now;
  now.reserve(paths.size());
  for (const std::string& path : paths) now.push_back(StateOf(path));
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.active == self && w.version == version) {
    bool changed = false;
    bool settled = true;
    for (size_t i = 0; i < now.size(); ++i) {
      changed = changed || now[i] != w.files[i].loaded;
      settled = settled && now[i] == w.files[i].seen;
      w.files[i].seen = now[i];
    }
    if (changed && settled) autoReloadDue = true;
  }
  ++w.checks;
}

// Checks when the performance counter says a second has passed since the
// last check, and waits on its event in between: a wake-up stops it once it
// is let go.
DWORD WINAPI WatchFiles(LPVOID parameter) {
  auto* self = static_cast<Watcher*>(parameter);
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(self->next - PerformanceClock::now());
    const auto timeout = std::clamp<int64_t>(left.count(), 0, kCheckInterval.count());
    if (WaitForSingleObject(self->wake, static_cast<DWORD>(timeout)) == WAIT_FAILED) {
      Watch& w = State();
      std::lock_guard<std::mutex> lock(w.mutex);
      if (w.active == self) w.active = nullptr;
    }
    if (!IsActive(self)) break;
    if (PerformanceClock::now() >= self->next) {
      Check(self);
      self->next = PerformanceClock::now() + kCheckInterval;
    }
  }
  CloseHandle(self->wake);
  delete self;
  return 0;
}

// With the lock held.
bool Start(Watch& w) {
  HANDLE wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!wake) return false;
  auto* watcher = new Watcher{wake, PerformanceClock::now() + kCheckInterval};
  HANDLE thread = CreateThread(nullptr, 0, &WatchFiles, watcher, 0, nullptr);
  if (!thread) {
    CloseHandle(wake);
    delete watcher;
    return false;
  }
  CloseHandle(thread);
  w.active = watcher;
  return true;
}

// With the lock held. The watcher closes its event itself once it sees it
// is let go, so the event is set while the lock still says it is open.
void Stop(Watch& w) {
  if (w.active) SetEvent(w.active->wake);
  w.active = nullptr;
  w.files.clear();
  ++w.version;
  autoReloadDue = false;
}

// As the INI reader resolves a name: with a colon it is absolute, otherwise
// it lies in the game's folder.
std::string AsReaderOpens(const std::string& name) {
  return name.find(':') != std::string::npos ? name : ExecutableFolder() + name;
}

// The textures by the paths their loader was given: the file functions find
// them the same way.
std::vector<WatchedFile> LoadedFiles() {
  const IniReader settings(kSettingsFile);
  const HudFiles hudFiles =
      ChooseHudFiles(settings, hudConfig.CustomCarHUDs, currentCarHasHud, lastCarName);
  std::vector<WatchedFile> files;
  files.reserve(kConfigFiles + textureCache.size());
  files.push_back({settings.path, {}, {}});
  files.push_back({AsReaderOpens(hudFiles.description), {}, {}});
  for (const auto& [key, entry] : textureCache) files.push_back({entry.path, {}, {}});
  for (WatchedFile& file : files) file.loaded = file.seen = StateOf(file.path);
  return files;
}

}  // namespace

void WatchLoadedFiles(bool configRead) {
  Watch& w = State();
  // Out of memory, the watcher keeps the list it had.
  try {
    {
      std::lock_guard<std::mutex> lock(w.mutex);
      if (!hudConfig.AutoReload) {
        Stop(w);
        return;
      }
      if (!w.active && !Start(w)) return;
    }
    std::vector<WatchedFile> files = LoadedFiles();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!configRead) {
      for (size_t i = 0; i < kConfigFiles; ++i) {
        auto old = std::find_if(w.files.begin(), w.files.end(),
                                [&](const WatchedFile& f) { return f.path == files[i].path; });
        if (old != w.files.end()) files[i] = *old;
      }
    }
    w.files = std::move(files);
    ++w.version;
    if (configRead) autoReloadDue = false;
  } catch (...) {
  }
}

void StopAutoReload() {
  Watch& w = State();
  std::lock_guard<std::mutex> lock(w.mutex);
  Stop(w);
}

bool AutoReloadWatching() {
  Watch& w = State();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.active != nullptr;
}

uint32_t AutoReloadChecks() { return State().checks; }

void WakeAutoReload() {
  Watch& w = State();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.active) SetEvent(w.active->wake);
}
