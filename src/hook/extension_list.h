// A list of extension callbacks that one thread can walk while others append
// to it, and that an extension can append to from inside its own call.
//
// Entries live in a fixed array and are never moved or changed once stored;
// an entry becomes visible only through the count, which is raised after the
// entry is written. A walk therefore sees a consistent prefix of the list and
// takes no lock. Appends are serialised by the owner's mutex.
#pragma once

#include <atomic>
#include <cstddef>

namespace PeriscopeInternals {

template <typename Callback, size_t Capacity>
class ExtensionList {
 public:
  static constexpr size_t kCapacity = Capacity;

  // Call with the owner's mutex held. False, with nothing stored, when full.
  bool Append(Callback callback) {
    size_t count = published.load(std::memory_order_relaxed);
    if (count == Capacity) return false;
    entries[count] = callback;
    published.store(count + 1, std::memory_order_release);
    return true;
  }

  // Calls `visit` with every callback appended before the walk began, in
  // registration order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    size_t count = published.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i) visit(entries[i]);
  }

 private:
  Callback entries[Capacity] = {};
  std::atomic<size_t> published{0};
};

}  // namespace PeriscopeInternals
