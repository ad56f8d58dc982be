// Calling functions of the host executable at their fixed addresses with the
// host's own conventions. The compiler is told each convention, so it
// places the object, the arguments and the result where the host expects
// them and agrees with the host on who removes the arguments.
#pragma once

#include <cstdint>

// The object in ECX, stack arguments removed by the callee.
#define HOST_THISCALL __attribute__((thiscall))
// Stack arguments only, removed by the callee.
#define HOST_STDCALL __attribute__((stdcall))

namespace Game::Host {

template <typename T>
struct OutCallResult {
  T value;
  bool flag;
};

// The out-call: the address of a result variable (0 before the call) and the
// constant 0 as stack arguments, the value written into the variable and a
// flag in AL. ECX is 0 during the call, as one edition's host requires; the
// others take nothing in it.
template <typename T>
OutCallResult<T> OutCall(uint32_t function) {
  using Fn = uint8_t(HOST_THISCALL*)(void* object, T* result, int32_t zero);
  T value{};
  uint8_t flag = reinterpret_cast<Fn>(function)(nullptr, &value, 0);
  return {value, flag != 0};
}

// A member call on `object`. Results come back as the host leaves them: in
// AL (uint8_t), EAX (32-bit types and pointers), EDX:EAX (64-bit integers)
// or on the x87 stack (float, double).
template <typename Result, typename... Args>
Result MemberCall(uint32_t function, void* object, Args... args) {
  using Fn = Result(HOST_THISCALL*)(void*, Args...);
  return reinterpret_cast<Fn>(function)(object, args...);
}

// A plain call with stack arguments only; results as for MemberCall.
template <typename Result, typename... Args>
Result PlainCall(uint32_t function, Args... args) {
  using Fn = Result(HOST_STDCALL*)(Args...);
  return reinterpret_cast<Fn>(function)(args...);
}

}  // namespace Game::Host
