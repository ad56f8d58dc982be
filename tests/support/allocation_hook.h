// Every C++ allocation of a test program that calls SetAllocationHook goes
// through the hook, from the program's start: linking this replaces the
// global operator new and delete. Without a hook they are malloc and free.
#pragma once

#include <cstddef>

// Gives a block of `size` bytes from malloc, or null to make operator new
// throw std::bad_alloc (nothrow forms return the null). Called from any
// thread.
using AllocationHook = void* (*)(std::size_t size) noexcept;

void SetAllocationHook(AllocationHook hook);
