#include "plugin_host_x86.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "import_table_x86.h"
#include "kernel_objects_x86.h"
#include "system.h"
#include "thread_block_x86.h"

namespace pehost {
namespace {

using EntryPoint = BOOL(WINAPI*)(uint32_t module, uint32_t reason, void* reserved);
using TlsCallback = void(WINAPI*)(uint32_t module, uint32_t reason, void* reserved);
using ThreadRoutine = uint32_t(WINAPI*)(uint32_t parameter);

struct Module {
  PeImage* image;
  std::string name;  // lower case
  bool threadCalls;
};
// In load order; a module stays for the life of the process.
std::vector<Module> modules;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void Notify(const PeImage& image, uint32_t reason) {
  for (uint32_t callback : image.TlsCallbacks())
    reinterpret_cast<TlsCallback>(callback)(image.Base(), reason, nullptr);
  reinterpret_cast<EntryPoint>(image.EntryPoint())(image.Base(), reason, nullptr);
}

// The thread notifications, to every module that did not turn them off.
void NotifyThread(uint32_t reason) {
  for (const Module& module : modules)
    if (module.threadCalls) Notify(*module.image, reason);
}

struct ThreadStart {
  ThreadRoutine routine;
  uint32_t parameter;
  std::shared_ptr<Thread> thread;
};

thread_local std::jmp_buf* threadExit = nullptr;
thread_local uint32_t threadExitCode = 0;

DWORD WINAPI RunThread(LPVOID argument) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  WaitWhileSuspended(*start->thread);
  { std::lock_guard<std::recursive_mutex> loading(LoaderLock()); }
  EnterThread(start->thread->id);
  NotifyThread(kDllThreadAttach);
  std::jmp_buf exit;
  threadExit = &exit;
  if (setjmp(exit) == 0) threadExitCode = start->routine(start->parameter);
  threadExit = nullptr;
  NotifyThread(kDllThreadDetach);
  LeaveThread();
  Signal([&] { start->thread->ended = true; });
  return threadExitCode;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool LoadPlugin(const std::vector<uint8_t>& file, uint32_t base, std::string& error,
                const std::string& name) {
  std::lock_guard<std::recursive_mutex> loading(LoaderLock());
  error.clear();
  std::unique_ptr<PeImage> image = PeImage::Load(file, base, BindImport, error);
  if (!image) return false;
  StaticTls tls;
  tls.templateStart = reinterpret_cast<const uint8_t*>(image->TlsTemplateStart());
  tls.templateSize = image->TlsTemplateSize();
  tls.zeroFill = image->TlsZeroFill();
  // The loading thread gets the image's static TLS block now, in a thread
  // block of its own if it has none yet.
  const uint32_t tlsIndex = AddStaticTls(tls);
  if (image->TlsIndexAddress())
    *reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(image->TlsIndexAddress())) = tlsIndex;
  EnterThread();
  const PeImage& loaded = *image;
  modules.push_back({image.release(), Lower(name), true});
  for (uint32_t callback : loaded.TlsCallbacks())
    reinterpret_cast<TlsCallback>(callback)(loaded.Base(), kDllProcessAttach, nullptr);
  if (!reinterpret_cast<EntryPoint>(loaded.EntryPoint())(loaded.Base(), kDllProcessAttach,
                                                         nullptr)) {
    // As Windows does with a refused load: the detach notification, then
    // the image is unmapped.
    Notify(loaded, kDllProcessDetach);
    delete modules.back().image;
    modules.pop_back();
    return false;
  }
  return true;
}

std::recursive_mutex& LoaderLock() {
  static std::recursive_mutex lock;
  return lock;
}

const PeImage* Plugin() { return LoadedModule(kPluginName); }

const PeImage* LoadedModule(const std::string& name) {
  std::string lower = Lower(name);
  if (lower.find('.') == std::string::npos) lower += ".dll";
  for (const Module& module : modules)
    if (module.name == lower) return module.image;
  return nullptr;
}

const PeImage* ModuleContaining(uint32_t address) {
  for (const Module& module : modules)
    if (module.image->Contains(address)) return module.image;
  return nullptr;
}

bool DisableThreadCallsFor(uint32_t module) {
  for (Module& loaded : modules)
    if (loaded.image->Base() == module) {
      loaded.threadCalls = false;
      return true;
    }
  return false;
}

StartedThread StartThread(uint32_t routine, uint32_t parameter, bool suspended) {
  auto thread = std::make_shared<Thread>();
  thread->id = NewThreadId();
  thread->suspended = suspended ? 1 : 0;
  StartedThread started{AddHandle(thread), thread->id};
  // RunThread owns this once CreateThread succeeds; otherwise it is deleted below.
  auto* start = new ThreadStart{reinterpret_cast<ThreadRoutine>(routine), parameter, thread};
  // The stand-in runs it, so that tests can join it like any thread the
  // plug-in starts; its own handle is not the one the plug-in gets.
  HANDLE own = CreateThread(nullptr, 0, &RunThread, start, 0, nullptr);
  if (!own) {
    delete start;
    CloseObjectHandle(started.handle);
    return {};
  }
  CloseHandle(own);
  return started;
}

void EndThread(uint32_t code) {
  if (!threadExit) {
    std::fprintf(stderr, "PE host: _endthreadex on a thread the plug-in did not start\n");
    std::abort();
  }
  threadExitCode = code;
  std::longjmp(*threadExit, 1);
}

}  // namespace pehost
