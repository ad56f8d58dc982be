// Reaching a method whose first five bytes another hook has overwritten:
// the five bytes we saved there run elsewhere, then the method goes on.
#pragma once

#include <cstdint>

namespace PeriscopeInternals {

// Where to call to run a method: `code`, entered with `eax` in EAX. The
// callee may take EAX as its own: no calling convention passes anything in
// it to a device method.
struct MethodEntry {
  void* code;
  void* eax;
};

// The entry that runs `prologue`, the five bytes once found at `method`,
// without them being there, then the rest of the method. Two prologues are
// known to be safe to move: the hot-patch one (mov edi,edi; push ebp;
// mov ebp,esp), which refers to nothing around it, and a hook's jmp rel32,
// whose destination is the entry itself. False for any other bytes: they may
// end inside an instruction or refer to code by their own address.
bool EntryPastPrologue(const uint8_t (&prologue)[5], void* method, MethodEntry& entry);

}  // namespace PeriscopeInternals
