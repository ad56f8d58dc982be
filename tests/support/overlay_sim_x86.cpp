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

template <int kIndex>
HRESULT STDMETHODCALLTYPE OverlayReset(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params) {
  const Overlay& overlay = *overlays[kIndex];
  overlay.log.push_back(overlay.name + " Reset");
  using Method = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*);
  return TrampolineFor<Method>(overlay, device, kResetMethod)(device, params);
}

template <int kIndex>
HRESULT STDMETHODCALLTYPE OverlayBeginScene(IDirect3DDevice9* device) {
  const Overlay& overlay = *overlays[kIndex];
  overlay.log.push_back(overlay.name + " BeginScene");
  using Method = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*);
  return TrampolineFor<Method>(overlay, device, kBeginSceneMethod)(device);
}

template <int kIndex>
HRESULT STDMETHODCALLTYPE OverlayEndScene(IDirect3DDevice9* device) {
  const Overlay& overlay = *overlays[kIndex];
  overlay.log.push_back(overlay.name + " EndScene");
  using Method = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*);
  return TrampolineFor<Method>(overlay, device, kEndSceneMethod)(device);
}

template <int kIndex>
void* const detoursOf[3] = {reinterpret_cast<void*>(&OverlayReset<kIndex>),
                            reinterpret_cast<void*>(&OverlayBeginScene<kIndex>),
                            reinterpret_cast<void*>(&OverlayEndScene<kIndex>)};

}  // namespace

void GivePrologues(IDirect3DDevice9* device, uint32_t table, uint32_t code, Prologue prologue) {
  auto* const* entries = *reinterpret_cast<void* const* const*>(device);
  WriteBytes(table, entries - kTableHead, (kTableHead + kTableEntries) * sizeof(void*));
  const uint32_t newEntries = table + kTableHead * sizeof(void*);
  const size_t methods[] = {kResetMethod, kBeginSceneMethod, kEndSceneMethod};
  for (size_t i = 0; i < 3; ++i) {
    const uint32_t at = code + 16 * static_cast<uint32_t>(i);
    CodeWriter writer(at);
    if (prologue == Prologue::kHotPatch) {
      // mov edi,edi; push ebp; mov ebp,esp; pop ebp
      writer.Bytes({0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x5D});
    } else {
      // push ebp; mov ebp,esp; sub esp,8; leave
      writer.Bytes({0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x08, 0xC9});
    }
    writer.Jmp(MethodOf(device, methods[i]));
    Poke(newEntries + 4 * static_cast<uint32_t>(methods[i]), at);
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
    Patch patch{tableIndex, MethodOf(device, tableIndex), nextTrampoline, {}};
    nextTrampoline += 16;
    const uint64_t block = __atomic_load_n(
        reinterpret_cast<const uint64_t*>(uintptr_t{patch.method & ~7u}), __ATOMIC_SEQ_CST);
    std::memcpy(patch.saved, reinterpret_cast<const uint8_t*>(&block) + (patch.method & 7), 5);
    if (patch.saved[0] == 0xE9) {
      uint32_t displacement;
      std::memcpy(&displacement, patch.saved + 1, 4);
      WriteJump(patch.trampoline, patch.method + 5 + displacement);
    } else {
      WriteBytes(patch.trampoline, patch.saved, 5);
    }
    WriteJump(patch.trampoline + 5, patch.method + 5);
    patches.push_back(patch);
    uint8_t jump[5] = {0xE9};
    const uint32_t displacement = AddressOf(detour) - patch.method - 5;
    std::memcpy(jump + 1, &displacement, 4);
    PeriscopeInternals::StoreCodeBytes(patch.method, jump);
  }
}

void Overlay::Unhook() {
  for (auto patch = patches.rbegin(); patch != patches.rend(); ++patch)
    PeriscopeInternals::StoreCodeBytes(patch->method, patch->saved);
  patches.clear();
}

}  // namespace hostsim
