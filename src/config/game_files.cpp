#include "config/game_files.h"

#include "system.h"

namespace {

HANDLE OpenForReading(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string ExecutablePath() {
  // With no address this asks for the module of the process's executable;
  // should the call fail, the null handle names the executable as well.
  HMODULE module = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      nullptr, &module);
  char buffer[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(module, buffer, MAX_PATH);
  if (length == 0) return {};
  buffer[MAX_PATH - 1] = '\0';
  return buffer;
}

std::string ExecutableFolder() {
  std::string path = ExecutablePath();
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool CanOpenForReading(const std::string& path) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD sizeHigh = 0;
  DWORD size = GetFileSize(file, &sizeHigh);
  if (size != INVALID_FILE_SIZE && sizeHigh == 0) text.reserve(size);
  // Read to the end rather than trusting the size: others may be writing.
  char chunk[64 * 1024];
  bool ok = true;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &read, nullptr)) {
      ok = false;
      break;
    }
    if (read == 0) break;
    text.append(chunk, read);
  }
  CloseHandle(file);
  if (!ok) text.clear();
  return ok;
}
