// A file's attributes, size and times by its Windows path, as
// GetFileAttributesExA reports them: what a watcher compares to see that a
// file was saved.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "standin/src/host_files.h"
#include "standin/src/process.h"
#include "standin/win32.h"

namespace {

// FILETIME counts 100-nanosecond steps from 1601-01-01, 11644473600 seconds
// before the Unix epoch.
constexpr uint64_t kEpochSteps = 11644473600ull * 10000000ull;

FILETIME FileTimeOf(uint64_t steps) {
  return FILETIME{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

FILETIME FileTimeOf(const timespec& time) {
  return FileTimeOf(kEpochSteps + static_cast<uint64_t>(time.tv_sec) * 10000000ull +
                    static_cast<uint64_t>(time.tv_nsec) / 100);
}

uint64_t StepsNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return kEpochSteps + static_cast<uint64_t>(now.tv_sec) * 10000000ull +
         static_cast<uint64_t>(now.tv_nsec) / 100;
}

// A held file has no time of its own: each content HoldFile puts gets one
// the first time it is looked at, later than any before it. The weak
// reference keeps the content's storage from being reused by a newer one,
// so the same address means the same content.
struct HeldTimes {
  std::mutex mutex;
  std::map<std::string, std::pair<std::weak_ptr<const std::string>, uint64_t>> times;
  uint64_t latest = 0;
};

uint64_t HeldWriteTime(const std::string& hostPath, const standin::FileBytes& content) {
  static HeldTimes held;
  std::lock_guard<std::mutex> lock(held.mutex);
  auto& [seen, steps] = held.times[hostPath];
  if (seen.lock() != content) {
    seen = content;
    held.latest = std::max(held.latest + 1, StepsNow());
    steps = held.latest;
  }
  return steps;
}

}  // namespace

BOOL WINAPI GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level,
                                 LPVOID information) {
  if (level != GetFileExInfoStandard || !information) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string host = standin::OpenableHostPath(fileName);
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
  if (host.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // A held folder answers for the files HoldFile put there; its folders are
  // known only as the ways to them.
  if (standin::FileBytes held; standin::FindHeld(host, held)) {
    if (!held) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    const FILETIME written = FileTimeOf(HeldWriteTime(host, held));
    const uint64_t size = held->size();
    *data = WIN32_FILE_ATTRIBUTE_DATA{
        FILE_ATTRIBUTE_NORMAL,   written, written, written, static_cast<DWORD>(size >> 32),
        static_cast<DWORD>(size)};
    return TRUE;
  }
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    const size_t slash = host.find_last_of('/');
    struct stat parent;
    const bool folderThere =
        slash == std::string::npos ||
        (stat(host.substr(0, slash).c_str(), &parent) == 0 && S_ISDIR(parent.st_mode));
    SetLastError(folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const bool folder = S_ISDIR(st.st_mode);
  DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  const uint64_t size = folder ? 0 : static_cast<uint64_t>(st.st_size);
  // This machine keeps no creation time that stat reports: the last change
  // of the file's entry stands in for it.
  *data = WIN32_FILE_ATTRIBUTE_DATA{attributes,
                                    FileTimeOf(st.st_ctim),
                                    FileTimeOf(st.st_atim),
                                    FileTimeOf(st.st_mtim),
                                    static_cast<DWORD>(size >> 32),
                                    static_cast<DWORD>(size)};
  return TRUE;
}
