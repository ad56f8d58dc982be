// The one way every object of the HUD (the HUD itself, each element, each
// sprite) comes into being: its storage is zero-filled before its
// constructor runs, so a field the constructor does not set reads 0, false
// or null. Objects made here are destroyed with DeleteZeroed, through their
// own class: none of these classes has a virtual destructor.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace zeroed {

inline void ZeroBytes(void* storage, std::size_t size) { std::memset(storage, 0, size); }

// Called through a volatile pointer: the optimiser may drop a plain memset in
// front of a constructor it can see, taking the object's life to begin only
// there; it cannot drop a call it cannot see through.
inline void (*volatile fill)(void*, std::size_t) = ZeroBytes;

}  // namespace zeroed

template <class T, class... Args>
T* NewZeroed(Args&&... args) {
  void* storage = ::operator new(sizeof(T));
  zeroed::fill(storage, sizeof(T));
  try {
    return ::new (storage) T(std::forward<Args>(args)...);
  } catch (...) {
    ::operator delete(storage);
    throw;
  }
}

// Destroys `object` as a T, whatever it may be derived to; null is allowed
// and does nothing.
template <class T>
void DeleteZeroed(T* object) {
  if (!object) return;
  object->T::~T();
  ::operator delete(object);
}
