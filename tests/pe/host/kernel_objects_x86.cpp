/*
 * Keeps the table from handle values to shared objects and lets threads wait on those objects.
 * Handles are resolved to shared pointers before a wait begins, so closing one does not end the
 * wait. State is changed between LockObjects and UnlockObjects; the unlock wakes all waiters, and
 * each tests its own objects again under the same mutex.
 */
#include "kernel_objects_x86.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace pehost {
namespace {

// One lock and one condition for all objects: waits for several objects
// then see a consistent state of them all.
std::mutex objectsMutex;
std::condition_variable changed;
std::map<uint32_t, std::shared_ptr<KernelObject>> handles;
// Far below any heap address, so they never meet the stand-in's own
// handles (which are addresses of its objects).
uint32_t nextHandle = 0x7000;

}  // namespace

uint32_t AddHandle(std::shared_ptr<KernelObject> object) {
  std::lock_guard<std::mutex> lock(objectsMutex);
  const uint32_t handle = nextHandle;
  nextHandle += 4;
  handles[handle] = std::move(object);
  return handle;
}

std::shared_ptr<KernelObject> FindHandle(uint32_t handle) {
  std::lock_guard<std::mutex> lock(objectsMutex);
  auto it = handles.find(handle);
  return it == handles.end() ? nullptr : it->second;
}

bool CloseObjectHandle(uint32_t handle) {
  // Declared before the lock and so destroyed after it is released: if this was the last
  // reference, the object's destructor runs without the mutex held.
  std::shared_ptr<KernelObject> last;
  std::lock_guard<std::mutex> lock(objectsMutex);
  auto it = handles.find(handle);
  if (it == handles.end()) return false;
  last = std::move(it->second);
  handles.erase(it);
  return true;
}

void LockObjects() { objectsMutex.lock(); }

// Wakes everyone, as one condition serves all objects and a single wake-up could reach a thread
// waiting for something else.
void UnlockObjects() {
  objectsMutex.unlock();
  changed.notify_all();
}

uint32_t WaitForObjects(uint32_t count, const uint32_t* waited, bool all, uint32_t milliseconds) {
  std::vector<std::shared_ptr<KernelObject>> objects;
  for (uint32_t i = 0; i < count; ++i) {
    auto object = FindHandle(waited[i]);
    if (!object) return kWaitFailed;
    objects.push_back(std::move(object));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock<std::mutex> lock(objectsMutex);
  for (;;) {
    if (all) {
      bool every = true;
      for (auto& object : objects) every = every && object->Signalled();
      // Nothing is consumed until all are ready; otherwise a wait that goes on could keep a signal
      // another thread needs.
      if (every) {
        for (auto& object : objects) object->Consume();
        return kWaitObject0;
      }
    } else {
      // The lowest ready index wins, and only that object is consumed.
      for (uint32_t i = 0; i < count; ++i)
        if (objects[i]->Signalled()) {
          objects[i]->Consume();
          return kWaitObject0 + i;
        }
    }
    if (milliseconds == 0) return kWaitTimeout;
    // After a timeout the objects are tested once more with milliseconds at 0, so a signal
    // arriving at the last moment still counts. A false wake-up keeps the original deadline.
    if (milliseconds == kInfinite)
      changed.wait(lock);
    else if (changed.wait_until(lock, deadline) == std::cv_status::timeout)
      milliseconds = 0;
  }
}

void WaitWhileSuspended(Thread& thread) {
  std::unique_lock<std::mutex> lock(objectsMutex);
  // Tests the count before sleeping, so a thread already resumed goes straight on.
  changed.wait(lock, [&] { return thread.suspended == 0; });
}

}  // namespace pehost
