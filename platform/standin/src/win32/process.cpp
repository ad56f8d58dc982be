// The simulated game process: executable image and path, modules, the game
// folder on this machine, message boxes, keys, failure injection.
#include "standin/src/process.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "standin/control.h"
#include "standin/src/host_files.h"

namespace standin {
namespace {

// A DOS header with e_lfanew at 0x3C, then the PE signature, file header and
// optional header: as much of an image as the plug-in reads.
constexpr uint32_t kPeHeaderOffset = 0x80;
constexpr uint32_t kEntryPointField = 0x28;

struct alignas(4096) ExeImage {
  uint8_t bytes[4096];
};

struct Process {
  std::string hostFolder = ".";
  std::string exePath = "C:\\Games\\Racer\\Racer.exe";
  std::map<std::string, bool> modules;
  std::vector<MessageBoxCall> messageBoxes;
  bool echoMessageBoxes = true;
  std::map<std::string, int> failures;
  bool pressed[256] = {};
};

Process& State() {
  static Process process;
  return process;
}

ExeImage& Image() {
  static ExeImage image = [] {
    ExeImage i{};
    i.bytes[0] = 'M';
    i.bytes[1] = 'Z';
    std::memcpy(i.bytes + 0x3C, &kPeHeaderOffset, 4);
    std::memcpy(i.bytes + kPeHeaderOffset, "PE\0\0", 4);
    uint16_t machineI386 = 0x14C;
    std::memcpy(i.bytes + kPeHeaderOffset + 4, &machineI386, 2);
    uint16_t optionalMagicPe32 = 0x10B;
    std::memcpy(i.bytes + kPeHeaderOffset + 24, &optionalMagicPe32, 2);
    return i;
  }();
  return image;
}

// Where a test has put its own executable image; null for the built-in one.
std::atomic<const void*> testImage{nullptr};

HMODULE ExecutableModule() {
  const void* base = testImage.load();
  return reinterpret_cast<HMODULE>(const_cast<void*>(base ? base : Image().bytes));
}

// The plug-in's own module as GetModuleHandleExA(FROM_ADDRESS) reports it.
char pluginModule;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ExeFolder(const std::string& exePath) {
  size_t slash = exePath.find_last_of('\\');
  return slash == std::string::npos ? std::string() : exePath.substr(0, slash + 1);
}

bool IsAbsoluteWindowsPath(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
}

// The characters Windows refuses in a file name: wildcards, quotes, pipes,
// control characters, and colons anywhere but after the drive letter.
bool HasRefusedCharacter(const std::string& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || std::strchr("<>\"|?*", c)) return true;
    if (c == ':' && i != 1) return true;
  }
  return false;
}

}  // namespace

std::mutex& ProcessMutex() {
  static std::mutex mutex;
  return mutex;
}

void ResetProcess() {
  {
    std::lock_guard<std::mutex> lock(ProcessMutex());
    State() = Process{};
    SetEntryPoint(0);
  }
  testImage = nullptr;
  ForgetHeldFolders();
  ResetDisk();
  SetLocalTime(std::nullopt);
  UseManualClock(false);
  ResetGraphics();
}

void SetGameFolder(const std::string& hostFolder, const std::string& exeWindowsPath) {
  std::lock_guard<std::mutex> lock(ProcessMutex());
  State().hostFolder = hostFolder;
  State().exePath = exeWindowsPath;
}

std::string HostPath(const std::string& windowsPath) {
  std::string path = windowsPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  std::string hostFolder, exeFolder;
  {
    std::lock_guard<std::mutex> lock(ProcessMutex());
    hostFolder = State().hostFolder;
    exeFolder = ExeFolder(State().exePath);
  }
  std::string relative;
  if (IsAbsoluteWindowsPath(path)) {
    if (exeFolder.empty() || Lower(path.substr(0, exeFolder.size())) != Lower(exeFolder)) return {};
    relative = path.substr(exeFolder.size());
  } else {
    relative = path;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('\\', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return {};
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string host = hostFolder;
  // Windows names match without regard to case; on this machine they don't,
  // so each component is looked up in its folder when the exact one is absent.
  for (const std::string& part : parts) host = FindHostEntry(host, part);
  return host;
}

std::string OpenableHostPath(const char* windowsPath) {
  if (!windowsPath) return {};
  std::string path = windowsPath;
  if (HasRefusedCharacter(path)) return {};
  // The ANSI file functions take at most MAX_PATH characters, the
  // terminating NUL included, once a relative name is made full (relative to
  // the game's folder, where the game runs).
  size_t full = path.size();
  if (!IsAbsoluteWindowsPath(path)) {
    std::lock_guard<std::mutex> lock(ProcessMutex());
    full += ExeFolder(State().exePath).size();
  }
  if (full >= MAX_PATH) return {};
  return HostPath(path);
}

void SetEntryPoint(uint32_t addressOfEntryPoint) {
  std::memcpy(Image().bytes + kPeHeaderOffset + kEntryPointField, &addressOfEntryPoint, 4);
}

void SetExecutableImage(const void* base) { testImage = base; }

void SetModuleLoaded(const std::string& name, bool loaded) {
  std::lock_guard<std::mutex> lock(ProcessMutex());
  State().modules[Lower(name)] = loaded;
}

void PressKey(int virtualKey) {
  std::lock_guard<std::mutex> lock(ProcessMutex());
  if (virtualKey >= 0 && virtualKey < 256) State().pressed[virtualKey] = true;
}

const std::vector<MessageBoxCall>& MessageBoxes() { return State().messageBoxes; }

void EchoMessageBoxes(bool echo) {
  std::lock_guard<std::mutex> lock(ProcessMutex());
  State().echoMessageBoxes = echo;
}

void FailNext(const std::string& function, int times) {
  std::lock_guard<std::mutex> lock(ProcessMutex());
  State().failures[function] = times;
}

bool TakeFailure(const char* function) {
  std::lock_guard<std::mutex> lock(ProcessMutex());
  auto it = State().failures.find(function);
  if (it == State().failures.end() || it->second <= 0) return false;
  --it->second;
  return true;
}

}  // namespace standin

using standin::State;

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string t = text ? text : "", c = caption ? caption : "";
  bool echo;
  {
    std::lock_guard<std::mutex> lock(standin::ProcessMutex());
    State().messageBoxes.push_back({owner, t, c, type});
    echo = State().echoMessageBoxes;
  }
  if (echo) std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
  return 1;  // IDOK: nobody is there to click
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return standin::ExecutableModule();
  std::lock_guard<std::mutex> lock(standin::ProcessMutex());
  auto it = State().modules.find(standin::Lower(moduleName));
  if (it == State().modules.end() || !it->second) return nullptr;
  // Any stable non-null address will do as the handle of a named module.
  return reinterpret_cast<HMODULE>(const_cast<std::string*>(&it->first));
}

BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module) {
  if (!module) return FALSE;
  // Without an address, FROM_ADDRESS or not, the answer is the executable.
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) && moduleName) {
    *module = reinterpret_cast<HMODULE>(&standin::pluginModule);
    return TRUE;
  }
  *module = GetModuleHandleA(moduleName);
  return *module != nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(standin::ProcessMutex());
    path = State().exePath;
  }
  if (module == reinterpret_cast<HMODULE>(&standin::pluginModule))
    path = standin::ExeFolder(path) + "scripts\\Dashwright.asi";
  else if (module && module != standin::ExecutableModule())
    return 0;
  if (!fileName || size == 0) return 0;
  // As Windows does: a name that does not fit is cut and still terminated,
  // and the result is the buffer size.
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = '\0';
    return size;
  }
  std::memcpy(fileName, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE) { return TRUE; }

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
  // 0 names no key: Windows never reports it pressed.
  if (virtualKey <= 0 || virtualKey >= 256) return 0;
  std::lock_guard<std::mutex> lock(standin::ProcessMutex());
  bool& pressed = State().pressed[virtualKey];
  SHORT result = pressed ? 1 : 0;
  pressed = false;
  return result;
}
