// One LDT entry per thread: glibc on i386 keeps its own thread pointer in
// GS, so FS is free to carry the Windows block. The segment base is taken
// when the selector is loaded, so each thread loads its own.
#include "thread_block_x86.h"

#include <asm/ldt.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace pehost {
namespace {

constexpr unsigned kLdtEntries = 512;

std::mutex ldtMutex;
std::bitset<kLdtEntries> ldtUsed;
std::mutex tlsMutex;
std::vector<StaticTls> staticTls;  // by TLS index
// A process environment block nobody fills: code that looks at it finds
// zeroes (no debugger, no flags).
alignas(16) uint8_t processBlock[0x1000];

struct ThreadState {
  uint8_t* block = nullptr;
  std::vector<uint8_t*> tlsData;  // by TLS index
  uint32_t* tlsArray = nullptr;
  unsigned ldtEntry = 0;
};
thread_local ThreadState self;
std::atomic<uint32_t> nextThreadId{0x1000};

bool WriteLdtEntry(unsigned entry, uint32_t base, uint32_t limit) {
  user_desc desc{};
  desc.entry_number = entry;
  desc.base_addr = base;
  desc.limit = limit;
  desc.seg_32bit = 1;
  desc.contents = 0;  // data, growing up
  desc.read_exec_only = 0;
  desc.limit_in_pages = 0;
  desc.seg_not_present = limit == 0 && base == 0;
  desc.useable = 1;
  return syscall(SYS_modify_ldt, 0x11, &desc, sizeof desc) == 0;
}

void LoadFs(uint16_t selector) { asm volatile("movw %w0, %%fs" : : "r"(selector) : "memory"); }

}  // namespace

namespace {

uint8_t* NewTlsBlock(const StaticTls& tls) {
  const uint32_t bytes = tls.templateSize + tls.zeroFill;
  auto* data = static_cast<uint8_t*>(std::calloc(1, bytes ? bytes : 1));
  if (tls.templateSize) std::memcpy(data, tls.templateStart, tls.templateSize);
  return data;
}

// The calling thread's TLS array (FS:0x2C) holds a block for each module.
void FillTlsArray(const std::vector<StaticTls>& modules) {
  while (self.tlsData.size() < modules.size())
    self.tlsData.push_back(NewTlsBlock(modules[self.tlsData.size()]));
  std::free(self.tlsArray);
  self.tlsArray = static_cast<uint32_t*>(std::calloc(self.tlsData.size() + 1, sizeof(uint32_t)));
  for (size_t i = 0; i < self.tlsData.size(); ++i)
    self.tlsArray[i] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self.tlsData[i]));
}

}  // namespace

uint32_t AddStaticTls(const StaticTls& tls) {
  std::vector<StaticTls> modules;
  {
    std::lock_guard<std::mutex> lock(tlsMutex);
    staticTls.push_back(tls);
    modules = staticTls;
  }
  if (self.block) {
    FillTlsArray(modules);
    const auto array = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self.tlsArray));
    std::memcpy(self.block + kTibTlsPointer, &array, sizeof array);
  }
  return static_cast<uint32_t>(modules.size() - 1);
}

bool HasBlock() { return self.block != nullptr; }

// Read through FS, as Windows code reads it: a thread whose FS was lost or
// points at another thread's block stops here.
uint8_t* CurrentBlock() {
  uint32_t seen = 0;
  if (self.block) asm volatile("movl %%fs:0x18, %0" : "=r"(seen));
  if (!self.block || seen != reinterpret_cast<uintptr_t>(self.block)) {
    std::fprintf(stderr, "PE host: a thread runs Windows code without its thread block\n");
    std::abort();
  }
  return self.block;
}

uint32_t CurrentThreadId() { return *reinterpret_cast<uint32_t*>(CurrentBlock() + kTibThreadId); }

uint32_t NewThreadId() { return nextThreadId.fetch_add(4); }

void EnterThread(uint32_t id) {
  if (self.block) return;
  unsigned entry = 0;
  {
    std::lock_guard<std::mutex> lock(ldtMutex);
    while (entry < kLdtEntries && ldtUsed[entry]) ++entry;
    if (entry == kLdtEntries) {
      std::fprintf(stderr, "PE host: out of LDT entries\n");
      std::abort();
    }
    ldtUsed[entry] = true;
  }
  auto* block = static_cast<uint8_t*>(std::aligned_alloc(16, kTibSize));
  std::memset(block, 0, kTibSize);
  auto field = [block](uint32_t offset, uint32_t value) {
    std::memcpy(block + offset, &value, sizeof value);
  };
  pthread_attr_t attr;
  void* stackLow = nullptr;
  size_t stackSize = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &stackLow, &stackSize);
    pthread_attr_destroy(&attr);
  }
  const auto low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(stackLow));
  field(kTibExceptionList, 0xFFFFFFFF);
  field(kTibStackBase, low + static_cast<uint32_t>(stackSize));
  field(kTibStackLimit, low);
  field(kTibSelf, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)));
  field(kTibProcessId, static_cast<uint32_t>(getpid()));
  field(kTibThreadId, id ? id : NewThreadId());
  field(kTibPeb, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(processBlock)));

  {
    std::vector<StaticTls> modules;
    {
      std::lock_guard<std::mutex> lock(tlsMutex);
      modules = staticTls;
    }
    FillTlsArray(modules);
  }
  field(kTibTlsPointer, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self.tlsArray)));

  if (!WriteLdtEntry(entry, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)),
                     kTibSize - 1)) {
    std::fprintf(stderr, "PE host: modify_ldt failed\n");
    std::abort();
  }
  self.block = block;
  self.ldtEntry = entry;
  LoadFs(static_cast<uint16_t>(entry << 3 | 7));
}

void LeaveThread() {
  if (!self.block) return;
  LoadFs(0);
  WriteLdtEntry(self.ldtEntry, 0, 0);
  {
    std::lock_guard<std::mutex> lock(ldtMutex);
    ldtUsed[self.ldtEntry] = false;
  }
  std::free(self.block);
  for (uint8_t* data : self.tlsData) std::free(data);
  std::free(self.tlsArray);
  self = ThreadState{};
}

}  // namespace pehost
