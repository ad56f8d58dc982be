// The one way every object of the HUD (the HUD itself, each element, each
// sprite) comes into being: its storage is zero-filled before its
// constructor runs, so a field the constructor does not set reads 0, false
// or null. Objects made here are destroyed with DeleteZeroed, through their
// own class: none of these classes has a virtual destructor.
//
// The fill survives optimisation only because every build turns off gcc's
// lifetime dead-store elimination (see CMakeLists.txt).
#pragma once

#include <cstring>
#include <new>
#include <utility>

template <class T, class... Args>
T* NewZeroed(Args&&... args) {
  void* storage = ::operator new(sizeof(T));
  std::memset(storage, 0, sizeof(T));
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
