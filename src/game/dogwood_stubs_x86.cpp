#include "game/dogwood_stubs_x86.h"

#include <atomic>
#include <cstdint>

#include "core/frame_driver.h"
#include "game/cedar_filter_x86.h"

namespace Game::DogwoodHost {

// Where the host goes on after each overwritten stretch.
extern const uint32_t filterContinue asm("dashwright_dogwood_filter_continue");
extern const uint32_t endSceneContinue asm("dashwright_dogwood_end_scene_continue");
extern const uint32_t resetContinue asm("dashwright_dogwood_reset_continue");
__attribute__((used)) const uint32_t filterContinue = 0x58CA5A;
__attribute__((used)) const uint32_t endSceneContinue = 0x6E75BD;
__attribute__((used)) const uint32_t resetContinue = 0x6DB16D;

namespace {

void WINAPI DrawNothing(IDirect3DDevice9*) {}
void WINAPI ReleaseNothing(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*) {}

}  // namespace

// What the stubs call: nothing until AttachHud() gives them the frame
// driver's two routines. Each is read and written whole (an aligned word),
// so a host thread in a stub finds one routine or the other.
extern std::atomic<RenderRoutine> renderHud asm("dashwright_dogwood_render_hud");
extern std::atomic<ReleaseRoutine> releaseHud asm("dashwright_dogwood_release_hud");
__attribute__((used)) constinit std::atomic<RenderRoutine> renderHud{&DrawNothing};
__attribute__((used)) constinit std::atomic<ReleaseRoutine> releaseHud{&ReleaseNothing};
static_assert(sizeof renderHud == 4 && alignof(std::atomic<RenderRoutine>) == 4);

void AttachHud() {
  renderHud.store(&RenderHud);
  releaseHud.store(&ReleaseHud);
}

__attribute__((naked)) void PostCallFilterStub() {
  asm("pushl %ebx\n\t"
      "pushl %ecx\n\t"
      "pushl %edi\n\t"
      "pushl %esi\n\t"
      // Filter(object = ECX, flags = EDX:EAX), the C calling convention.
      "pushl %edx\n\t"
      "pushl %eax\n\t"
      "pushl %ecx\n\t"
      "call dashwright_cedar_filter\n\t"
      "addl $12, %esp\n\t"
      "popl %esi\n\t"
      "popl %edi\n\t"
      "popl %ecx\n\t"
      "popl %ebx\n\t"
      "movl %eax, %edi\n\t"
      "cmpl 0x18(%esi), %edi\n\t"
      "jmp *dashwright_dogwood_filter_continue");
}

// The host's stack may have any alignment; the HUD's code gets a 16-byte
// aligned one. EBP, saved by pushal, holds the host's stack meanwhile.
__attribute__((naked)) void EndSceneStub() {
  asm("pushal\n\t"
      "movl %esp, %ebp\n\t"
      "andl $-16, %esp\n\t"
      "subl $12, %esp\n\t"
      "pushl %eax\n\t"
      "call *dashwright_dogwood_render_hud\n\t"
      "movl %ebp, %esp\n\t"
      "popal\n\t"
      "pushl %eax\n\t"
      "call *0xA8(%edx)\n\t"
      "jmp *dashwright_dogwood_end_scene_continue");
}

__attribute__((naked)) void ResetStub() {
  asm("pushal\n\t"
      "movl %esp, %ebp\n\t"
      "andl $-16, %esp\n\t"
      "subl $8, %esp\n\t"
      "pushl $0x93E82C\n\t"
      "pushl %eax\n\t"
      "call *dashwright_dogwood_release_hud\n\t"
      "movl %ebp, %esp\n\t"
      "popal\n\t"
      "pushl $0x93E82C\n\t"
      "pushl %eax\n\t"
      "call *0x40(%ecx)\n\t"
      "jmp *dashwright_dogwood_reset_continue");
}

}  // namespace Game::DogwoodHost
