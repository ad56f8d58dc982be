// Another program hooking the device's Reset, BeginScene and EndScene, as
// overlays and capture tools do: a jump over the method's first five bytes
// to a detour of theirs, and a trampoline that runs those five bytes (a jump
// among them relocated) and goes on at the method's sixth byte. They know
// nothing of our hooks and take no lock of ours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system.h"

namespace hostsim {

// The first instructions a method may begin with, as real implementations
// of the device's methods do:
enum class Prologue {
  // mov edi,edi; push ebp; mov ebp,esp: the system's hot-patch prologue.
  kHotPatch,
  // push ebp; mov ebp,esp; sub esp,8: a frame with locals, whose first five
  // bytes end inside the sub.
  kFrameWithLocals,
  // push ebp; mov ebp,esp; push esi; push ebx (as Wine's BeginScene).
  kFrameSavingRegisters,
  // lea ecx,[esp+4]; and esp,-8; push [ecx-4]: a stack aligned to eight
  // bytes (as DXVK's EndScene and Reset), instructions ending at 4 and 7.
  kAlignedStack,
  // push edi; push esi; push ebx; mov ebx,[esp+16] (as DXVK's BeginScene).
  kSavedRegistersAndArgument,
  // mov eax,[address], the method's own address (then jmp eax): one that
  // nobody's prologue copy is expected to know.
  kAbsoluteLoad,
};

// The stand-in's methods begin as the compiler chose. Points `device` (a
// standin::Device) at a copy of its method table at `table` (0x400 bytes,
// the method addresses that prologues load among them) whose Reset,
// BeginScene and EndScene lead to code at `code`, `code` + 32 and `code` + 64
// that begins with `prologue`, undoes it and goes on into the device's own
// methods (the one the device's table now names); BeginStateBlock stays the
// class's, shared by every device of the class as the system's methods are.
// The host range must be mapped.
void GivePrologues(IDirect3DDevice9* device, uint32_t table, uint32_t code,
                   Prologue prologue = Prologue::kHotPatch);

class Overlay {
 public:
  // Its trampolines go at `code` on (16 bytes each); each run of one of its
  // detours appends "<name> <method>" to `log`. Two can be alive at once.
  Overlay(uint32_t code, std::vector<std::string>& log, std::string name = "overlay");
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // Saves the first five bytes of `device`'s Reset, BeginScene and EndScene
  // and writes its jumps over them, each read and write one atomic
  // compare-exchange, as if the process's other threads were held meanwhile
  // (as hooking libraries hold them). Its trampolines run the whole
  // instructions those bytes begin: a jump relocated, or one of
  // GivePrologues's prologues (any other aborts). The methods must begin in
  // the first half of an aligned eight-byte block, as GivePrologues places
  // them.
  void Hook(IDirect3DDevice9* device);
  // Writes back what it saved, the newest hook first, whatever is there now.
  void Unhook();

  struct Patch {
    size_t tableIndex;
    uint32_t method;
    uint32_t trampoline;
    uint8_t saved[5];
  };
  std::vector<Patch> patches;
  std::vector<std::string>& log;
  const std::string name;

 private:
  int index;
  uint32_t nextTrampoline;
};

}  // namespace hostsim
