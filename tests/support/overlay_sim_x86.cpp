#include "support/overlay_sim_x86.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "hook/code_store.h"
#include "support/host_memory_x86.h"

namespace hostsim {
namespace {

constexpr size_t kResetMethod = 16;
constexpr size_t kBeginSceneMethod = 41;
constexpr size_t kEndSceneMethod = 42;
// The interface's 119 methods and the stand-in's virtual destructor (two
// entries), after the offset to the top and the type information.
constexpr size_t kTableHead = 2;
constexpr size_t kTableEntries = 121;

// The overlays alive, by their index.
Overlay* overlays[2] = {};

uint32_t AddressOf(const void* code) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(code));
}

uint32_t MethodOf(IDirect3DDevice9* device, size_t tableIndex) {
  return AddressOf((*reinterpret_cast<void* const* const*>(device))[tableIndex]);
}

void WriteJump(uint32_t from, uint32_t to) { CodeWriter(from).Jmp(to); }

// The trampoline of the method the game called on `device`.
template <typename Method>
Method TrampolineFor(const Overlay& overlay, IDirect3DDevice9* device, size_t tableIndex) {
  const uint32_t method = MethodOf(device, tableIndex);
  for (const Overlay::Patch& patch : overlay.patches)
    if (patch.method == method) return reinterpret_cast<Method>(uintptr_t{patch.trampoline});
  std::abort();
}

// Logs the call under the overlay's name and passes it on to the method.
template <size_t kMethod, typename... Args>
HRESULT PassOn(int index, const char* what, IDirect3DDevice9* device, Args... args) {
  const Overlay& overlay = *overlays[index];
  overlay.log.push_back(overlay.name + " " + what);
  using Method = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, Args...);
  return TrampolineFor<Method>(overlay, device, kMethod)(device, args...);
}

template <int kIndex>
HRESULT STDMETHODCALLTYPE OverlayReset(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params) {
  return PassOn<kResetMethod>(kIndex, "Reset", device, params);
}

template <int kIndex>
HRESULT STDMETHODCALLTYPE OverlayBeginScene(IDirect3DDevice9* device) {
  return PassOn<kBeginSceneMethod>(kIndex, "BeginScene", device);
}

template <int kIndex>
HRESULT STDMETHODCALLTYPE OverlayEndScene(IDirect3DDevice9* device) {
  return PassOn<kEndSceneMethod>(kIndex, "EndScene", device);
}

template <int kIndex>
void* const detoursOf[3] = {reinterpret_cast<void*>(&OverlayReset<kIndex>),
                            reinterpret_cast<void*>(&OverlayBeginScene<kIndex>),
                            reinterpret_cast<void*>(&OverlayEndScene<kIndex>)};

}  // namespace

namespace {

// Each prologue's bytes, how many of them hold the whole instructions that
// the first five begin, and the code that undoes them; then a jump to the
// device's method, unless the prologue went there itself through `slot`,
// which holds the method's address.
struct PrologueCode {
  Prologue prologue;
  std::vector<uint8_t> bytes;
  size_t whole;
  std::vector<uint8_t> undo;
  bool jumpsThroughSlot = false;
};

std::vector<PrologueCode> PrologueCodes(uint32_t slot) {
  const auto r = [slot](int shift) { return static_cast<uint8_t>(slot >> shift); };
  return {
      // ...; pop ebp
      {Prologue::kHotPatch, {0x8B, 0xFF, 0x55, 0x8B, 0xEC}, 5, {0x5D}},
      // ...; leave
      {Prologue::kFrameWithLocals, {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x08}, 6, {0xC9}},
      // ...; pop ebx; pop esi; pop ebp
      {Prologue::kFrameSavingRegisters, {0x55, 0x89, 0xE5, 0x56, 0x53}, 5, {0x5B, 0x5E, 0x5D}},
      // ...; lea esp,[ecx-4]
      {Prologue::kAlignedStack,
       {0x8D, 0x4C, 0x24, 0x04, 0x83, 0xE4, 0xF8, 0xFF, 0x71, 0xFC},
       7,
       {0x8D, 0x61, 0xFC}},
      // ...; pop ebx; pop esi; pop edi
      {Prologue::kSavedRegistersAndArgument,
       {0x57, 0x56, 0x53, 0x8B, 0x5C, 0x24, 0x10},
       7,
       {0x5B, 0x5E, 0x5F}},
      // ...; jmp eax: eax is free on entry to a device method, and the
      // method's own bytes, run anywhere, reach that method alone.
      {Prologue::kAbsoluteLoad, {0xA1, r(0), r(8), r(16), r(24)}, 5, {0xFF, 0xE0}, true},
  };
}

// How many bytes at `method` hold the whole instructions that its first
// five, `saved`, begin: an overlay's decoder knows every prologue
// GivePrologues writes.
size_t WholeInstructions(uint32_t method, const uint8_t (&saved)[5]) {
  uint32_t address;
  std::memcpy(&address, saved + 1, 4);
  for (const PrologueCode& code : PrologueCodes(address)) {
    std::vector<uint8_t> found(saved, saved + 5);
    const std::vector<uint8_t> rest = ReadBytes(method + 5, code.bytes.size() - 5);
    found.insert(found.end(), rest.begin(), rest.end());
    if (found == code.bytes) return code.whole;
  }
  std::abort();
}

}  // namespace

void GivePrologues(IDirect3DDevice9* device, uint32_t table, uint32_t code, Prologue prologue) {
  auto* const* entries = *reinterpret_cast<void* const* const*>(device);
  WriteBytes(table, entries - kTableHead, (kTableHead + kTableEntries) * sizeof(void*));
  const uint32_t newEntries = table + kTableHead * sizeof(void*);
  const size_t methods[] = {kResetMethod, kBeginSceneMethod, kEndSceneMethod};
  for (size_t i = 0; i < 3; ++i) {
    const uint32_t slot = table + 0x200 + 4 * static_cast<uint32_t>(i);
    Poke(slot, MethodOf(device, methods[i]));
    for (const PrologueCode& chosen : PrologueCodes(slot)) {
      if (chosen.prologue != prologue) continue;
      const uint32_t at = code + 32 * static_cast<uint32_t>(i);
      WriteBytes(at, chosen.bytes.data(), chosen.bytes.size());
      const uint32_t undo = at + static_cast<uint32_t>(chosen.bytes.size());
      WriteBytes(undo, chosen.undo.data(), chosen.undo.size());
      if (!chosen.jumpsThroughSlot)
        CodeWriter(undo + static_cast<uint32_t>(chosen.undo.size()))
            .Jmp(MethodOf(device, methods[i]));
      Poke(newEntries + 4 * static_cast<uint32_t>(methods[i]), at);
    }
  }
  *reinterpret_cast<uint32_t*>(device) = newEntries;
}

Overlay::Overlay(uint32_t code, std::vector<std::string>& log, std::string name)
    : log(log), name(std::move(name)), nextTrampoline(code) {
  // Never reallocated, so a detour can look at the hooks while another
  // thread adds one.
  patches.reserve(32);
  index = overlays[0] ? 1 : 0;
  if (overlays[index]) std::abort();
  overlays[index] = this;
}

Overlay::~Overlay() { overlays[index] = nullptr; }

void Overlay::Hook(IDirect3DDevice9* device) {
  void* const* own = index == 0 ? detoursOf<0> : detoursOf<1>;
  const std::pair<size_t, void*> detours[] = {
      {kResetMethod, own[0]}, {kBeginSceneMethod, own[1]}, {kEndSceneMethod, own[2]}};
  for (auto [tableIndex, detour] : detours) {
    patches.push_back({tableIndex, MethodOf(device, tableIndex), nextTrampoline, {}});
    nextTrampoline += 16;
    Patch& patch = patches.back();
    uint8_t jump[5] = {0xE9};
    const uint32_t displacement = AddressOf(detour) - patch.method - 5;
    std::memcpy(jump + 1, &displacement, 4);
    // Its read of the bytes and its write of the jump are one step, as for
    // a program that holds the process's other threads while it hooks:
    // bytes that changed in between are read again, and the trampoline is
    // made again from them.
    auto* block = reinterpret_cast<uint64_t*>(uintptr_t{patch.method & ~7u});
    const size_t offset = patch.method & 7;
    uint64_t found = __atomic_load_n(block, __ATOMIC_SEQ_CST);
    uint64_t hooked;
    do {
      std::memcpy(patch.saved, reinterpret_cast<const uint8_t*>(&found) + offset, 5);
      if (patch.saved[0] == 0xE9) {
        uint32_t relative;
        std::memcpy(&relative, patch.saved + 1, 4);
        WriteJump(patch.trampoline, patch.method + 5 + relative);
      } else {
        // The bytes past the five are not written by anyone.
        const uint32_t whole = static_cast<uint32_t>(WholeInstructions(patch.method, patch.saved));
        WriteBytes(patch.trampoline, patch.saved, 5);
        WriteBytes(patch.trampoline + 5, ReadBytes(patch.method + 5, whole - 5).data(), whole - 5);
        WriteJump(patch.trampoline + whole, patch.method + whole);
      }
      hooked = found;
      std::memcpy(reinterpret_cast<uint8_t*>(&hooked) + offset, jump, 5);
    } while (!__atomic_compare_exchange_n(block, &found, hooked, false, __ATOMIC_SEQ_CST,
                                          __ATOMIC_SEQ_CST));
  }
}

void Overlay::Unhook() {
  for (auto patch = patches.rbegin(); patch != patches.rend(); ++patch)
    PeriscopeInternals::StoreCodeBytes(patch->method, patch->saved);
  patches.clear();
}

}  // namespace hostsim
