#include "game/cedar_stubs_x86.h"

#include <cstdint>

#include "game/cedar_filter_x86.h"

namespace Game::CedarHost {

// Where the host goes on after the overwritten load.
extern "C" const uint32_t readyResetContinue asm("dashwright_cedar_ready_reset_continue");
__attribute__((used)) const uint32_t readyResetContinue = 0x57D0F5;

// A byte store changes no flag.
__attribute__((naked)) void ReadyResetStub() {
  asm("movl 0x92FD94, %eax\n\t"
      "movb $0, dashwright_cedar_ready\n\t"
      "jmp *dashwright_cedar_ready_reset_continue");
}

}  // namespace Game::CedarHost
