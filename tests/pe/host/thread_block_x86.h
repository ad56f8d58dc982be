// The thread information block that code built for Windows finds through
// the FS segment: every thread that runs the plug-in's code gets one, with
// its stack limits, last-error value, TLS slots and the static TLS block of
// every loaded module, before it runs a single instruction of that code.
#pragma once

#include <cstdint>

namespace pehost {

// Offsets into the block, as Windows code reads them.
constexpr uint32_t kTibExceptionList = 0x00;
constexpr uint32_t kTibStackBase = 0x04;
constexpr uint32_t kTibStackLimit = 0x08;
constexpr uint32_t kTibSelf = 0x18;
constexpr uint32_t kTibProcessId = 0x20;
constexpr uint32_t kTibThreadId = 0x24;
constexpr uint32_t kTibTlsPointer = 0x2C;
constexpr uint32_t kTibPeb = 0x30;
constexpr uint32_t kTibLastError = 0x34;
constexpr uint32_t kTibTlsSlots = 0xE10;
constexpr unsigned kTlsSlots = 64;
constexpr uint32_t kTibSize = 0x1000;

// An image's static TLS: the template copied into each thread's block and
// the zero-filled bytes after it.
struct StaticTls {
  const uint8_t* templateStart = nullptr;
  uint32_t templateSize = 0;
  uint32_t zeroFill = 0;
};
// Adds the static TLS of a module being loaded; the index it reads its
// block by. Threads entered from now on get a block for it, and so does the
// calling thread if it has entered. Other threads that entered before are
// left without one: they run only the code of the modules loaded before.
uint32_t AddStaticTls(const StaticTls& tls);

// A fresh thread id, as CreateThread reports it.
uint32_t NewThreadId();
// Builds the calling thread's block and loads FS with a selector for it
// (one LDT entry per thread). Does nothing if the thread already has one.
// Without an id the thread gets a fresh one.
void EnterThread(uint32_t id = 0);
// Frees the calling thread's block and its LDT entry; FS is cleared.
void LeaveThread();

// The calling thread's block; it must have entered.
uint8_t* CurrentBlock();
bool HasBlock();

template <typename T>
T& BlockField(uint32_t offset) {
  return *reinterpret_cast<T*>(CurrentBlock() + offset);
}

// The id Windows code sees for the calling thread.
uint32_t CurrentThreadId();

}  // namespace pehost
