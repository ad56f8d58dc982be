// kernel32 as the plug-in imports it. The stand-in already answers the
// product's own calls (files, modules, protection, sleep, clock); the
// shims here carry what the mingw runtime, winpthreads and libstdc++ call
// besides, and wrap the stand-in where Windows' answer depends on the
// loaded image or on the calling thread's block.
#include <sys/mman.h>
#include <unistd.h>

#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "import_table_x86.h"
#include "kernel_objects_x86.h"
#include "plugin_host_x86.h"
#include "system.h"
#include "thread_block_x86.h"

namespace pehost {
namespace {

// Windows' own error numbers, as the plug-in reads them back through ShimGetLastError.
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorProcNotFound = 127;
constexpr DWORD kErrorTooManyPosts = 298;
constexpr DWORD kErrorMessageNotFound = 317;
// The pseudo-handles -1 and -2 of Windows. They name whoever uses them, so ShimDuplicateHandle
// tests for them before it looks anything up in the handle table.
constexpr uint32_t kCurrentProcess = 0xFFFFFFFF;
constexpr uint32_t kCurrentThread = 0xFFFFFFFE;
constexpr DWORD kCreateSuspended = 0x4;

// The handle table and the loader take addresses and handles as 32-bit numbers. Pointers here are
// 4 bytes, as the size check on CriticalSection requires, so nothing is cut off.
uint32_t U32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
HANDLE AsHandle(uint32_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }

// The last error is kept in the calling thread's block, so one thread's failure never overwrites
// the reason another thread is about to read.
DWORD WINAPI ShimGetLastError() { return BlockField<uint32_t>(kTibLastError); }
void WINAPI ShimSetLastError(DWORD error) { BlockField<uint32_t>(kTibLastError) = error; }

// ---- Thread-local storage slots of the calling thread's block --------------

std::mutex tlsMutex;
// Which slots are taken is one fact for the whole process, guarded by tlsMutex; the values in them
// are per thread and need no lock.
std::bitset<kTlsSlots> tlsUsed;

DWORD WINAPI ShimTlsAlloc() {
  std::lock_guard<std::mutex> lock(tlsMutex);
  for (unsigned i = 0; i < kTlsSlots; ++i)
    if (!tlsUsed[i]) {
      tlsUsed[i] = true;
      return i;
    }
  // TLS_OUT_OF_INDEXES. Zero could not mean failure, as slot 0 is a valid answer.
  return 0xFFFFFFFF;
}

LPVOID WINAPI ShimTlsGetValue(DWORD index) {
  if (index >= kTlsSlots) {
    ShimSetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  // Windows clears the last error on success: callers tell a stored null
  // from a failure by it.
  ShimSetLastError(0);
  // Slots are 4-byte pointers in a row: slot 3 lies 12 bytes past kTibTlsSlots.
  return BlockField<LPVOID>(kTibTlsSlots + 4 * index);
}

// Only the range of the index is checked, not whether ShimTlsAlloc gave the slot out. Success
// leaves the last error as it was, unlike ShimTlsGetValue.
BOOL WINAPI ShimTlsSetValue(DWORD index, LPVOID value) {
  if (index >= kTlsSlots) {
    ShimSetLastError(kErrorInvalidParameter);
    return FALSE;
  }
  BlockField<LPVOID>(kTibTlsSlots + 4 * index) = value;
  return TRUE;
}

// ---- Critical sections: the 24-byte structure, its lock behind one field --

struct CriticalSection {
  uint32_t debugInfo;
  // Set to -1, Windows' value for a free section, and not kept up to date by the shims; the mutex
  // alone decides who may enter.
  int32_t lockCount;
  // How often the owner has entered without leaving. This and owningThread are written only while
  // the mutex is held, so plain integers do.
  int32_t recursionCount;
  uint32_t owningThread;
  // Owned by the section from ShimInitializeCriticalSection to ShimDeleteCriticalSection. Null
  // marks a section that was zero-filled or deleted, which the entering shims refuse.
  std::recursive_mutex* lock;
  uint32_t spinCount;
};
// The plug-in reserves the memory itself at Windows' size, so a larger structure would write over
// whatever follows it.
static_assert(sizeof(CriticalSection) == 24);

// The mutex is recursive because Windows lets the owning thread enter its section again. What the
// memory held before is overwritten without being looked at.
void WINAPI ShimInitializeCriticalSection(CriticalSection* section) {
  *section = CriticalSection{0, -1, 0, 0, new std::recursive_mutex, 0};
}

void WINAPI ShimDeleteCriticalSection(CriticalSection* section) {
  delete section->lock;
  // With the pointer cleared, a later attempt to enter stops in Unsupported instead of locking
  // freed memory.
  section->lock = nullptr;
}

// Call it only with the section's mutex held, after lock or a successful try_lock.
void Entered(CriticalSection* section) {
  section->owningThread = CurrentThreadId();
  ++section->recursionCount;
}

void WINAPI ShimEnterCriticalSection(CriticalSection* section) {
  if (!section->lock) Unsupported("EnterCriticalSection on an uninitialised section");
  section->lock->lock();
  Entered(section);
}

BOOL WINAPI ShimTryEnterCriticalSection(CriticalSection* section) {
  if (!section->lock) Unsupported("TryEnterCriticalSection on an uninitialised section");
  if (!section->lock->try_lock()) return FALSE;
  Entered(section);
  return TRUE;
}

void WINAPI ShimLeaveCriticalSection(CriticalSection* section) {
  // The fields are settled before the unlock, since another thread may write them right after it.
  // Entered twice, the count goes from 2 to 1 and the owner stays; the second leave brings it to 0
  // and clears the owner.
  if (--section->recursionCount == 0) section->owningThread = 0;
  section->lock->unlock();
}

// ---- Events, semaphores, threads and waits -------------------------------

HANDLE WINAPI ShimCreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR name) {
  // Windows would return the existing object of that name. This host keeps no names, so it stops
  // rather than hand out a second, unrelated event.
  if (name) Unsupported("CreateEventA with a name");
  return AsHandle(AddHandle(std::make_shared<Event>(manualReset, initialState)));
}

// Looks up a handle as one kind of object. An unknown handle and a handle of another kind, such as
// a semaphore given to ShimSetEvent, both give null with the error already set, so callers need
// only test for null.
template <typename Object>
std::shared_ptr<Object> Find(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<Object>(FindHandle(U32(handle)));
  if (!object) ShimSetLastError(kErrorInvalidHandle);
  return object;
}

BOOL WINAPI ShimSetEvent(HANDLE handle) {
  auto event = Find<Event>(handle);
  if (!event) return FALSE;
  // State that a wait may depend on is changed only inside a callback to Signal, here and in the
  // semaphore and thread shims. Keep new changes to it there too.
  Signal([&] { event->signalled = true; });
  return TRUE;
}

BOOL WINAPI ShimResetEvent(HANDLE handle) {
  auto event = Find<Event>(handle);
  if (!event) return FALSE;
  Signal([&] { event->signalled = false; });
  return TRUE;
}

HANDLE WINAPI ShimCreateSemaphoreA(void*, LONG initial, LONG maximum, LPCSTR name) {
  if (name) Unsupported("CreateSemaphoreA with a name");
  if (maximum <= 0 || initial < 0 || initial > maximum) {
    ShimSetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  return AsHandle(AddHandle(std::make_shared<Semaphore>(initial, maximum)));
}

BOOL WINAPI ShimReleaseSemaphore(HANDLE handle, LONG count, LONG* previous) {
  auto semaphore = Find<Semaphore>(handle);
  if (!semaphore) return FALSE;
  bool released = false;
  Signal([&] {
    // All or nothing: with a maximum of 5 and a count of 3 there is room for 2, so releasing 3
    // changes nothing and leaves previous unwritten. Subtracting instead of adding keeps a huge
    // count from overflowing.
    if (count <= 0 || count > semaphore->maximum - semaphore->count) return;
    if (previous) *previous = semaphore->count;
    semaphore->count += count;
    released = true;
  });
  // Reading released here relies on the callback having run by the time Signal returns. A count of
  // zero or less is a bad argument; any other refusal means the maximum would be passed.
  if (!released) ShimSetLastError(count <= 0 ? kErrorInvalidParameter : kErrorTooManyPosts);
  return released;
}

DWORD WINAPI ShimWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all,
                                        DWORD milliseconds) {
  std::vector<uint32_t> values;
  for (DWORD i = 0; i < count; ++i) values.push_back(U32(handles[i]));
  const uint32_t result = WaitForObjects(count, values.data(), all, milliseconds);
  if (result == kWaitFailed) ShimSetLastError(kErrorInvalidHandle);
  return result;
}

DWORD WINAPI ShimWaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  // With a single handle, waiting for all and waiting for any come to the same thing.
  return ShimWaitForMultipleObjects(1, &handle, TRUE, milliseconds);
}

BOOL WINAPI ShimCloseHandle(HANDLE handle) {
  if (CloseObjectHandle(U32(handle))) return TRUE;
  // Files and the other handles the stand-in gave out.
  return CloseHandle(handle);
}

BOOL WINAPI ShimGetHandleInformation(HANDLE handle, DWORD* flags) {
  if (!FindHandle(U32(handle))) {
    ShimSetLastError(kErrorInvalidHandle);
    return FALSE;
  }
  // No flags: the handle is neither inherited nor protected from closing.
  if (flags) *flags = 0;
  return TRUE;
}

// The calling thread as a kernel object: the thread the plug-in started
// has one already; the test's own threads get theirs on first use.
thread_local std::shared_ptr<Thread> selfThread;

std::shared_ptr<KernelObject> CurrentThreadObject() {
  if (!selfThread) {
    // Kept per thread, so every duplicate a thread makes of its pseudo-handle refers to the same
    // object.
    selfThread = std::make_shared<Thread>();
    selfThread->id = CurrentThreadId();
  }
  return selfThread;
}

// Makes a second handle to the same object, not a copy of it; each handle is then closed on its
// own. It is also how a thread turns the pseudo-handle from ShimGetCurrentThread into one that
// other threads can use.
BOOL WINAPI ShimDuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess,
                                HANDLE* target, DWORD, BOOL, DWORD options) {
  if (U32(sourceProcess) != kCurrentProcess || U32(targetProcess) != kCurrentProcess || !target)
    Unsupported("DuplicateHandle across processes");
  std::shared_ptr<KernelObject> object =
      U32(source) == kCurrentThread ? CurrentThreadObject() : FindHandle(U32(source));
  if (!object) {
    ShimSetLastError(kErrorInvalidHandle);
    return FALSE;
  }
  *target = AsHandle(AddHandle(object));
  // By now the new handle refers to the object too, so closing the source does not end it. A
  // failed lookup returns earlier and leaves the source open.
  if (options & 1) CloseObjectHandle(U32(source));  // DUPLICATE_CLOSE_SOURCE
  return TRUE;
}

HANDLE WINAPI ShimCreateThread(void*, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                               DWORD flags, DWORD* threadId) {
  // Of the flags only kCreateSuspended is passed on; the security attributes and the stack size
  // are ignored.
  const StartedThread thread =
      StartThread(U32(reinterpret_cast<void*>(start)), U32(parameter), flags & kCreateSuspended);
  // Written after the start, so a thread not created suspended may already be running before its
  // creator sees the id.
  if (threadId) *threadId = thread.id;
  return AsHandle(thread.handle);
}

DWORD WINAPI ShimResumeThread(HANDLE handle) {
  auto thread = Find<Thread>(handle);
  if (!thread) return 0xFFFFFFFF;
  DWORD before = 0;
  Signal([&] {
    // The answer is the count before the call, as on Windows: 1 means this call let the thread go,
    // 0 that it was not suspended. The count never drops below 0, and 0xFFFFFFFF is kept for a bad
    // handle.
    before = thread->suspended;
    if (thread->suspended) --thread->suspended;
  });
  return before;
}

HANDLE WINAPI ShimGetCurrentThread() { return AsHandle(kCurrentThread); }
DWORD WINAPI ShimGetCurrentThreadId() { return CurrentThreadId(); }
DWORD WINAPI ShimGetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
int WINAPI ShimGetThreadPriority(HANDLE) { return 0; }  // THREAD_PRIORITY_NORMAL
BOOL WINAPI ShimSetThreadPriority(HANDLE, int) { return TRUE; }

BOOL WINAPI ShimGetProcessAffinityMask(HANDLE, DWORD* process, DWORD* system) {
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  // One bit per processor: 4 give (1 << 4) - 1 = 0xF. From 32 on the mask is written out, because
  // shifting a 32-bit value by 32 is undefined. If sysconf fails with -1, one processor is
  // assumed.
  const DWORD mask = cpus >= 32 ? 0xFFFFFFFF : (DWORD{1} << (cpus > 0 ? cpus : 1)) - 1;
  *process = *system = mask;
  return TRUE;
}
// Accepts every mask but an empty one and binds nothing to a processor.
BOOL WINAPI ShimSetProcessAffinityMask(HANDLE, DWORD mask) { return mask != 0; }

// These are bound so that the names resolve, but calling one ends the test process. Unsupported
// does not return, which is why no value follows it.
DWORD WINAPI ShimGetThreadContext(HANDLE, void*) { Unsupported("GetThreadContext"); }
DWORD WINAPI ShimSetThreadContext(HANDLE, const void*) { Unsupported("SetThreadContext"); }
DWORD WINAPI ShimSuspendThread(HANDLE) { Unsupported("SuspendThread"); }
HANDLE WINAPI ShimOpenProcess(DWORD, BOOL, DWORD) { Unsupported("OpenProcess"); }
void WINAPI ShimRaiseException(DWORD code, DWORD, DWORD, const void*) {
  char text[48];
  // The code goes into the message so that the stopped test tells which exception it was. The
  // buffer may live on the stack because Unsupported never returns.
  std::snprintf(text, sizeof text, "RaiseException(0x%08x)", code);
  Unsupported(text);
}

// No exception is ever dispatched to them: the host raises none, and the
// plug-in's C++ exceptions unwind by DWARF tables inside the plug-in.
struct VectoredHandler {
  uint32_t first, handler;
};
std::mutex vectoredMutex;
// Each entry is allocated on its own because its address is the handle the caller keeps; entries
// held by value would move when the vector grows.
std::vector<VectoredHandler*> vectoredHandlers;

PVOID WINAPI ShimAddVectoredExceptionHandler(ULONG first, PVOID handler) {
  std::lock_guard<std::mutex> lock(vectoredMutex);
  vectoredHandlers.push_back(new VectoredHandler{first, U32(handler)});
  return vectoredHandlers.back();
}

ULONG WINAPI ShimRemoveVectoredExceptionHandler(PVOID handle) {
  std::lock_guard<std::mutex> lock(vectoredMutex);
  // The handle is only compared, never followed, so an unknown or already removed one just gives
  // 0.
  for (auto it = vectoredHandlers.begin(); it != vectoredHandlers.end(); ++it)
    if (*it == handle) {
      delete *it;
      vectoredHandlers.erase(it);
      return 1;
    }
  return 0;
}

// ---- Modules ---------------------------------------------------------------

std::string Narrow(const uint16_t* wide) {
  std::string text;
  // Anything beyond ASCII becomes a question mark, and a null pointer gives an empty string. The
  // text is uint16_t because wchar_t is 32 bits wide on Linux.
  for (; wide && *wide; ++wide) text += *wide < 0x80 ? static_cast<char>(*wide) : '?';
  return text;
}

HMODULE AsModule(uint32_t value) {
  return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(value));
}

HMODULE WINAPI ShimGetModuleHandleA(LPCSTR name) {
  if (name) {
    if (const uint32_t module = BoundModule(name)) return AsModule(module);
    // Held until the base has been read, so the image cannot change hands in between. The mutex is
    // recursive, so a thread already holding it may ask too.
    std::lock_guard<std::recursive_mutex> loading(LoaderLock());
    if (const PeImage* image = LoadedModule(name)) return AsModule(image->Base());
  }
  return GetModuleHandleA(name);
}

HMODULE WINAPI ShimGetModuleHandleW(const uint16_t* name) {
  // Null is handled before Narrow, which would turn it into an empty name, a different question.
  if (!name) return GetModuleHandleA(nullptr);
  return ShimGetModuleHandleA(Narrow(name).c_str());
}

// Loads nothing from disk: it succeeds only for modules ShimGetModuleHandleA already finds. Null
// fails here, though there it means the main program.
HMODULE WINAPI ShimLoadLibraryA(LPCSTR name) {
  HMODULE module = name ? ShimGetModuleHandleA(name) : nullptr;
  if (!module) ShimSetLastError(kErrorModNotFound);
  return module;
}

HMODULE WINAPI ShimLoadLibraryW(const uint16_t* name) {
  return ShimLoadLibraryA(name ? Narrow(name).c_str() : nullptr);
}

// ShimLoadLibraryA counts no references, so there is nothing to give back.
BOOL WINAPI ShimFreeLibrary(HMODULE) { return TRUE; }

void* WINAPI ShimGetProcAddress(HMODULE module, LPCSTR name) {
  void* found = nullptr;
  // Windows passes an ordinal as a pointer value below 0x10000. This must be tested before the
  // name is read as text.
  if (U32(name) < 0x10000) Unsupported("GetProcAddress by ordinal");
  // Only the exact base counts as a module handle; an address further inside the image falls
  // through to BoundProcedure.
  if (const PeImage* image = ModuleContaining(U32(module)); image && image->Base() == U32(module))
    found = reinterpret_cast<void*>(static_cast<uintptr_t>(image->Export(name)));
  else
    found = BoundProcedure(U32(module), name);
  if (!found) ShimSetLastError(kErrorProcNotFound);
  return found;
}

// The plug-in's own module is its image base, as on Windows; the stand-in
// knows it by a handle of its own, under which it reports the file name.
HMODULE StandinPluginModule() {
  HMODULE module = nullptr;
  // Static, so that its address lies in the program's own image and not on a stack. Only the
  // address matters, not the value.
  static const char anyAddress = 0;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &anyAddress, &module);
  return module;
}

BOOL WINAPI ShimGetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module) {
  if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS && module)
    if (const PeImage* image = ModuleContaining(U32(name))) {
      *module = AsModule(image->Base());
      return TRUE;
    }
  return GetModuleHandleExA(flags, name, module);
}

DWORD WINAPI ShimGetModuleFileNameA(HMODULE module, LPSTR name, DWORD size) {
  // Plugin() may be null, so it is tested first. Other modules are passed on unchanged.
  if (Plugin() && U32(module) == Plugin()->Base()) module = StandinPluginModule();
  return GetModuleFileNameA(module, name, size);
}

BOOL WINAPI ShimDisableThreadLibraryCalls(HMODULE module) {
  if (DisableThreadCallsFor(U32(module))) return TRUE;
  ShimSetLastError(kErrorInvalidHandle);
  return FALSE;
}

// ---- Memory -----------------------------------------------------------------

struct MemoryInformation {
  // The order and widths are those of Windows' MEMORY_BASIC_INFORMATION, since the plug-in reads
  // the fields by offset.
  uint32_t base, allocationBase, allocationProtect, regionSize, state, protect, type;
};
static_assert(sizeof(MemoryInformation) == 28);

// From the kernel's map of this process, as qemu shows the 32-bit one.
SIZE_T WINAPI ShimVirtualQuery(LPCVOID address, MemoryInformation* info, SIZE_T size) {
  if (size < sizeof(MemoryInformation)) {
    ShimSetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  // Down to the start of the 4 KB page: 0x401234 becomes 0x401000. Sizes below count from this
  // page, not from the start of the mapping.
  const uint32_t at = U32(address) & ~0xFFFu;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long long begin = 0, end = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%llx-%llx %7s", &begin, &end, perms) != 3) continue;
    // The kernel lists mappings by rising address, so the first one beginning above the page shows
    // that the page lies in a gap. It is reported as free up to that mapping: page 0x6000 with the
    // next mapping at 0x9000 gives 0x3000 bytes.
    if (at < begin) {
      *info = {at, 0, 0, static_cast<uint32_t>(begin) - at, 0x10000, PAGE_NOACCESS, 0};
      return sizeof *info;
    }
    if (at >= end) continue;
    const bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
    // Windows has no write-only protection, so a writable mapping is reported as readable as well.
    const DWORD protect = x ? (w   ? PAGE_EXECUTE_READWRITE
                               : r ? PAGE_EXECUTE_READ
                                   : PAGE_EXECUTE)
                            : (w   ? PAGE_READWRITE
                               : r ? PAGE_READONLY
                                   : PAGE_NOACCESS);
    const PeImage* module = ModuleContaining(at);
    const bool image = module != nullptr;
    // One image can span several mappings with different protection. Giving the module's base for
    // all of them lets a caller get from any address in a section to the image's headers.
    const uint32_t allocation = image ? module->Base() : static_cast<uint32_t>(begin);
    *info = {at,
             allocation,
             protect,
             static_cast<uint32_t>(end) - at,
             0x1000,
             protect,
             image ? 0x1000000u : 0x20000u};
    return sizeof *info;
  }
  // Reached when the page lies above the last mapping.
  ShimSetLastError(kErrorInvalidParameter);
  return 0;
}

// ---- Text ------------------------------------------------------------------

// Single-byte code pages only: bytes map to the first 256 code points.
int WINAPI ShimMultiByteToWideChar(UINT, DWORD, LPCSTR text, int bytes, uint16_t* wide,
                                   int capacity) {
  if (!text || bytes == 0) {
    ShimSetLastError(kErrorInvalidParameter);
    return 0;
  }
  // A negative length means the text ends in a null, which is counted and converted too: "abc"
  // gives 4, but 3 when the length 3 is passed.
  const int count = bytes < 0 ? static_cast<int>(std::strlen(text)) + 1 : bytes;
  // Capacity 0 only asks for the size, so the output pointer may be null. A buffer too small is
  // refused before anything is written.
  if (capacity == 0) return count;
  if (capacity < count) {
    ShimSetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  // char is signed on x86: without the cast, byte 0xE9 would become 0xFFE9 and not 0x00E9.
  for (int i = 0; i < count; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  return count;
}

int WINAPI ShimWideCharToMultiByte(UINT, DWORD, const uint16_t* wide, int count, LPSTR text,
                                   int capacity, LPCSTR defaultChar, BOOL* usedDefault) {
  if (!wide || count == 0) {
    ShimSetLastError(kErrorInvalidParameter);
    return 0;
  }
  int length = count;
  if (count < 0) {
    // Starts at 1 to count the closing null: two characters before it give 3.
    length = 1;
    while (wide[length - 1]) ++length;
  }
  if (capacity == 0) return length;
  if (capacity < length) {
    ShimSetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  // Cleared first, so that it ends up TRUE only if the loop below replaced a character.
  if (usedDefault) *usedDefault = FALSE;
  for (int i = 0; i < length; ++i) {
    // The reverse of ShimMultiByteToWideChar: 0xE9 goes back to one byte, while 0x20AC has none
    // and becomes the default character.
    if (wide[i] < 0x100) {
      text[i] = static_cast<char>(wide[i]);
      continue;
    }
    text[i] = defaultChar ? *defaultChar : '?';
    if (usedDefault) *usedDefault = TRUE;
  }
  return length;
}

BOOL WINAPI ShimIsDBCSLeadByteEx(UINT, BYTE) { return FALSE; }

// The system's message table is not part of this host: every lookup finds
// no message, one of the answers Windows gives.
DWORD WINAPI ShimFormatMessageA(DWORD, LPCVOID, DWORD, DWORD, LPSTR, DWORD, void*) {
  ShimSetLastError(kErrorMessageNotFound);
  return 0;
}

void* WINAPI ShimLocalFree(void* memory) {
  // Null is harmless, as free ignores it. The null returned is LocalFree's sign of success.
  std::free(memory);
  return nullptr;
}

// ---- Files: the stand-in's, with its error in the calling thread's block ---

// The stand-in gives the reason for what it makes for writing.
HANDLE WINAPI ShimCreateFileA(LPCSTR name, DWORD access, DWORD share,
                              LPSECURITY_ATTRIBUTES security, DWORD creation, DWORD flags,
                              HANDLE templateFile) {
  const HANDLE file = CreateFileA(name, access, share, security, creation, flags, templateFile);
  if (access == GENERIC_WRITE) ShimSetLastError(GetLastError());
  return file;
}

BOOL WINAPI ShimWriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                          LPOVERLAPPED overlapped) {
  const BOOL ok = WriteFile(file, buffer, toWrite, written, overlapped);
  // Copied only on failure, so a successful write keeps the error an earlier call left.
  if (!ok) ShimSetLastError(GetLastError());
  return ok;
}

BOOL WINAPI ShimCreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES security) {
  const BOOL ok = CreateDirectoryA(name, security);
  if (!ok) ShimSetLastError(GetLastError());
  return ok;
}

// ---- Time and the debugger ---------------------------------------------------

void WINAPI ShimGetSystemTimeAsFileTime(uint64_t* time) {
  // 100-nanosecond steps since 1601.
  const auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  *time = static_cast<uint64_t>(since1970 / 100) + 116444736000000000ull;
}

// Taken from the steady clock, so differences between two calls hold even when the wall clock is
// set in between.
uint64_t WINAPI ShimGetTickCount64() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

BOOL WINAPI ShimIsDebuggerPresent() { return FALSE; }
// The text is an argument, not the format, so percent signs in it print as they are.
void WINAPI ShimOutputDebugStringA(LPCSTR text) { std::fprintf(stderr, "[debug] %s", text); }

// Takes a function of any signature, so the table below can hold them all as plain addresses.
void* Address(auto function) { return reinterpret_cast<void*>(function); }

}  // namespace

std::vector<Binding> Kernel32Bindings() {
  return {
      {"AddVectoredExceptionHandler", Address(&ShimAddVectoredExceptionHandler), true},
      {"CloseHandle", Address(&ShimCloseHandle), true},
      {"CreateEventA", Address(&ShimCreateEventA), true},
      {"CreateDirectoryA", Address(&ShimCreateDirectoryA), true},
      {"CreateFileA", Address(&ShimCreateFileA), true},
      {"CreateSemaphoreA", Address(&ShimCreateSemaphoreA), true},
      {"CreateThread", Address(&ShimCreateThread), true},
      {"DeleteCriticalSection", Address(&ShimDeleteCriticalSection), true},
      {"DisableThreadLibraryCalls", Address(&ShimDisableThreadLibraryCalls), true},
      {"DuplicateHandle", Address(&ShimDuplicateHandle), true},
      {"EnterCriticalSection", Address(&ShimEnterCriticalSection), true},
      {"FlushInstructionCache", Address(&FlushInstructionCache), false},
      {"FormatMessageA", Address(&ShimFormatMessageA), true},
      {"FreeLibrary", Address(&ShimFreeLibrary), true},
      {"GetCurrentProcess", Address(&GetCurrentProcess), false},
      {"GetCurrentProcessId", Address(&ShimGetCurrentProcessId), true},
      {"GetCurrentThread", Address(&ShimGetCurrentThread), true},
      {"GetCurrentThreadId", Address(&ShimGetCurrentThreadId), true},
      {"GetFileAttributesExA", Address(&GetFileAttributesExA), false},
      {"GetFileSize", Address(&GetFileSize), false},
      {"GetHandleInformation", Address(&ShimGetHandleInformation), true},
      {"GetLastError", Address(&ShimGetLastError), true},
      {"GetLocalTime", Address(&GetLocalTime), false},
      {"GetModuleFileNameA", Address(&ShimGetModuleFileNameA), true},
      {"GetModuleHandleA", Address(&ShimGetModuleHandleA), true},
      {"GetModuleHandleExA", Address(&ShimGetModuleHandleExA), true},
      {"GetModuleHandleW", Address(&ShimGetModuleHandleW), true},
      {"GetProcAddress", Address(&ShimGetProcAddress), true},
      {"GetProcessAffinityMask", Address(&ShimGetProcessAffinityMask), true},
      {"GetSystemTimeAsFileTime", Address(&ShimGetSystemTimeAsFileTime), true},
      {"GetThreadContext", Address(&ShimGetThreadContext), true},
      {"GetThreadPriority", Address(&ShimGetThreadPriority), true},
      {"GetTickCount64", Address(&ShimGetTickCount64), true},
      {"InitializeCriticalSection", Address(&ShimInitializeCriticalSection), true},
      {"IsDBCSLeadByteEx", Address(&ShimIsDBCSLeadByteEx), true},
      {"IsDebuggerPresent", Address(&ShimIsDebuggerPresent), true},
      {"LeaveCriticalSection", Address(&ShimLeaveCriticalSection), true},
      {"LoadLibraryA", Address(&ShimLoadLibraryA), true},
      {"LoadLibraryW", Address(&ShimLoadLibraryW), true},
      {"LocalFree", Address(&ShimLocalFree), true},
      {"MultiByteToWideChar", Address(&ShimMultiByteToWideChar), true},
      {"OpenProcess", Address(&ShimOpenProcess), true},
      {"OutputDebugStringA", Address(&ShimOutputDebugStringA), true},
      {"QueryPerformanceCounter", Address(&QueryPerformanceCounter), false},
      {"QueryPerformanceFrequency", Address(&QueryPerformanceFrequency), false},
      {"RaiseException", Address(&ShimRaiseException), true},
      {"ReadFile", Address(&ReadFile), false},
      {"ReleaseSemaphore", Address(&ShimReleaseSemaphore), true},
      {"RemoveVectoredExceptionHandler", Address(&ShimRemoveVectoredExceptionHandler), true},
      {"ResetEvent", Address(&ShimResetEvent), true},
      {"ResumeThread", Address(&ShimResumeThread), true},
      {"SetEvent", Address(&ShimSetEvent), true},
      {"SetLastError", Address(&ShimSetLastError), true},
      {"SetProcessAffinityMask", Address(&ShimSetProcessAffinityMask), true},
      {"SetThreadContext", Address(&ShimSetThreadContext), true},
      {"SetThreadPriority", Address(&ShimSetThreadPriority), true},
      {"Sleep", Address(&Sleep), false},
      {"SuspendThread", Address(&ShimSuspendThread), true},
      {"TlsAlloc", Address(&ShimTlsAlloc), true},
      {"TlsGetValue", Address(&ShimTlsGetValue), true},
      {"TlsSetValue", Address(&ShimTlsSetValue), true},
      {"TryEnterCriticalSection", Address(&ShimTryEnterCriticalSection), true},
      {"VirtualProtect", Address(&VirtualProtect), false},
      {"VirtualQuery", Address(&ShimVirtualQuery), true},
      {"WaitForMultipleObjects", Address(&ShimWaitForMultipleObjects), true},
      {"WaitForSingleObject", Address(&ShimWaitForSingleObject), true},
      {"WideCharToMultiByte", Address(&ShimWideCharToMultiByte), true},
      {"WriteFile", Address(&ShimWriteFile), true},
  };
}

}  // namespace pehost
