#include "game/dogwood_stubs_x86.h"

#include <cstdint>

#include "game/cedar_filter_x86.h"

namespace Game::DogwoodHost {

// Where the host goes on after the overwritten instructions.
extern const uint32_t filterContinue asm("dashwright_dogwood_filter_continue");
__attribute__((used)) const uint32_t filterContinue = 0x58CA5A;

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

}  // namespace Game::DogwoodHost
