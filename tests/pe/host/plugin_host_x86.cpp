/*
 * Attaches one plug-in to the process and runs the threads it starts. LoadPlugin maps the image,
 * registers its static TLS before the calling thread's block is built, and then calls the TLS
 * callbacks and the entry point. StartThread hands routine and parameter to RunThread, which puts
 * the attach and detach notifications around the routine and signals the thread object at the end.
 * The plug-in pointer and threadCalls are shared by all threads; the exit buffer and exit code are
 * per thread.
 */
#include "plugin_host_x86.h"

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

PeImage* plugin = nullptr;
bool threadCalls = true;

// TLS callbacks come before the entry point, whose result is ignored here, since only a process
// attach can be refused.
void Notify(uint32_t reason) {
  for (uint32_t callback : plugin->TlsCallbacks())
    reinterpret_cast<TlsCallback>(callback)(plugin->Base(), reason, nullptr);
  reinterpret_cast<EntryPoint>(plugin->EntryPoint())(plugin->Base(), reason, nullptr);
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
  EnterThread(start->thread->id);
  if (plugin && threadCalls) Notify(kDllThreadAttach);
  std::jmp_buf exit;
  threadExit = &exit;
  // setjmp first returns 0 and the routine runs. EndThread sets threadExitCode and jumps back with
  // 1, which skips the assignment, so both ways out reach the clean-up below.
  if (setjmp(exit) == 0) threadExitCode = start->routine(start->parameter);
  // From here on EndThread aborts on this thread, even when called during the detach notification.
  threadExit = nullptr;
  if (plugin && threadCalls) Notify(kDllThreadDetach);
  LeaveThread();
  // Comes last, so that whoever waits on the thread finds its detach done.
  Signal([&] { start->thread->ended = true; });
  return threadExitCode;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool LoadPlugin(const std::vector<uint8_t>& file, uint32_t base, std::string& error) {
  error.clear();
  std::unique_ptr<PeImage> image = PeImage::Load(file, base, BindImport, error);
  if (!image) return false;
  StaticTls tls;
  tls.templateStart = reinterpret_cast<const uint8_t*>(image->TlsTemplateStart());
  tls.templateSize = image->TlsTemplateSize();
  tls.zeroFill = image->TlsZeroFill();
  SetStaticTls(tls);
  if (image->TlsIndexAddress())
    *reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(image->TlsIndexAddress())) = 0;
  // The loading thread gets its block (with the image's static TLS) now.
  LeaveThread();
  EnterThread();
  plugin = image.get();
  threadCalls = true;
  for (uint32_t callback : plugin->TlsCallbacks())
    reinterpret_cast<TlsCallback>(callback)(plugin->Base(), kDllProcessAttach, nullptr);
  if (!reinterpret_cast<EntryPoint>(plugin->EntryPoint())(plugin->Base(), kDllProcessAttach,
                                                          nullptr)) {
    // As Windows does with a refused load: the detach notification, then
    // the image is unmapped.
    Notify(kDllProcessDetach);
    plugin = nullptr;
    return false;
  }
  // From here plugin alone holds the image, which stays mapped.
  image.release();
  return true;
}

const PeImage* Plugin() { return plugin; }

bool DisableThreadCallsFor(uint32_t module) {
  if (!plugin || module != plugin->Base()) return false;
  // Only RunThread looks at this flag, so a process detach is still notified.
  threadCalls = false;
  return true;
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
