// A list of extension callbacks that one thread can walk while others append
// to it, and that an extension can append to from inside its own call.
//
// Entries live in fixed-size chunks that are linked, never moved, changed or
// freed once stored; the list grows without bound. An entry becomes visible
// only through the count, which is raised after the entry (and the chunk
// holding it) is in place. A walk therefore sees a consistent prefix of the
// list and takes no lock. Appends are serialised by the owner's mutex.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace PeriscopeInternals {

template <typename Callback>
class ExtensionList {
 public:
  // Call with the owner's mutex held. False, with nothing stored, only when
  // no memory is left for a further chunk.
  bool Append(Callback callback) {
    size_t count = published.load(std::memory_order_relaxed);
    size_t index = count % kChunkEntries;
    if (count != 0 && index == 0) {
      Chunk* chunk = new (std::nothrow) Chunk;
      if (!chunk) return false;
      tail->next.store(chunk, std::memory_order_relaxed);
      tail = chunk;
    }
    tail->entries[index] = callback;
    published.store(count + 1, std::memory_order_release);
    return true;
  }

  // Calls `visit` with every callback appended before the walk began, in
  // registration order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    size_t count = published.load(std::memory_order_acquire);
    const Chunk* chunk = &first;
    for (size_t i = 0; i < count; ++i) {
      size_t index = i % kChunkEntries;
      if (i != 0 && index == 0) chunk = chunk->next.load(std::memory_order_relaxed);
      visit(chunk->entries[index]);
    }
  }

 private:
  static constexpr size_t kChunkEntries = 64;

  struct Chunk {
    Callback entries[kChunkEntries] = {};
    std::atomic<Chunk*> next{nullptr};
  };

  // The first chunk is part of the list, so a list needs no allocation until
  // it holds more than one chunk's worth and can be constant-initialised.
  Chunk first;
  Chunk* tail = &first;  // the chunk the next entry goes to; appenders only
  std::atomic<size_t> published{0};
};

}  // namespace PeriscopeInternals
