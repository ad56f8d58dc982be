#include "game/alder_turbo_call_x86.h"

namespace Game::Host {

// The caller's return address stays on top of the stack, so the host
// function returns straight to the caller with its result in st(0), where a
// float result belongs; the caller removes its own three arguments. EAX, ECX
// and EDX are the caller's to lose.
__attribute__((naked)) float AlderTurboCall(uint32_t, const void*, uint8_t*) {
  asm("movl 8(%esp), %eax\n\t"
      "movl 12(%esp), %ecx\n\t"
      "jmp *4(%esp)\n\t");
}

}  // namespace Game::Host
