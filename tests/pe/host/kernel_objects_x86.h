// The kernel objects that the plug-in's runtime creates and waits on
// (events, semaphores, threads), behind Windows handle values, and the waits
// with Windows' rules: an auto-reset event and a semaphore are consumed by
// the wait they satisfy; a wait for all is satisfied at once or not at all.
#pragma once

#include <cstdint>
#include <memory>

namespace pehost {

constexpr uint32_t kInfinite = 0xFFFFFFFF;
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 0x102;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

struct KernelObject {
  virtual ~KernelObject() = default;
  // Under the objects' lock.
  virtual bool Signalled() const = 0;
  virtual void Consume() {}
};

struct Event : KernelObject {
  Event(bool manual, bool signalled) : manual(manual), signalled(signalled) {}
  bool Signalled() const override { return signalled; }
  void Consume() override {
    if (!manual) signalled = false;
  }
  bool manual, signalled;
};

struct Semaphore : KernelObject {
  Semaphore(int32_t count, int32_t maximum) : count(count), maximum(maximum) {}
  bool Signalled() const override { return count > 0; }
  void Consume() override { --count; }
  int32_t count, maximum;
};

struct Thread : KernelObject {
  bool Signalled() const override { return ended; }
  bool ended = false;
  uint32_t suspended = 0;
  uint32_t id = 0;
};

// A new handle for `object`; handles of one object may be many.
uint32_t AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> FindHandle(uint32_t handle);
bool CloseObjectHandle(uint32_t handle);

// Changes an object's state under the lock and wakes the waiters.
template <typename Change>
void Signal(Change change);
void LockObjects();
void UnlockObjects();

uint32_t WaitForObjects(uint32_t count, const uint32_t* handles, bool all, uint32_t milliseconds);

// Blocks while `thread` is suspended.
void WaitWhileSuspended(Thread& thread);

template <typename Change>
void Signal(Change change) {
  LockObjects();
  change();
  UnlockObjects();
}

}  // namespace pehost
