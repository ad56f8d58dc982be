// Table rows for the edition adapters: each row arranges a fresh simulated
// host, lets the host pass its HUD-flags call site, then reads one slot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "game/api.h"
#include "support/host_sim_x86.h"

using Reading = std::variant<bool, int, float, uint32_t, std::string>;

template <typename World>
struct SlotRow {
  const char* what;
  std::function<void(World&)> arrange;
  std::function<Reading(Game::Api&)> read;
  Reading expected;
};

inline uint32_t Address(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// World: builds the host and the adapter in its constructor; PassHudFlags()
// runs the host through its HUD-flags call site; `adapter` is CurrentGame.
template <typename World>
void CheckSlots(const std::vector<SlotRow<World>>& rows) {
  for (const SlotRow<World>& row : rows) {
    SCOPED_TRACE(row.what);
    World world;
    row.arrange(world);
    world.PassHudFlags();
    EXPECT_EQ(row.read(*CurrentGame), row.expected);
  }
}

// The registers the host has when it reaches its HUD-flags call site.
inline hostsim::Registers HostRegisters(uint32_t object) {
  hostsim::Registers in;
  in.ecx = object;
  in.ebx = 0x0B0B0B0B;
  in.esi = 0x05050505;
  in.edi = 0x0D0D0D0D;
  in.ebp = 0x0E0E0E0E;
  return in;
}

// What every callee of the host keeps: EBX, ESI, EDI, EBP and a balanced
// stack once it has removed its arguments.
inline void ExpectHostKept(const hostsim::Registers& in, const hostsim::Registers& out) {
  EXPECT_EQ(out.ebx, in.ebx);
  EXPECT_EQ(out.esi, in.esi);
  EXPECT_EQ(out.edi, in.edi);
  EXPECT_EQ(out.ebp, in.ebp);
  EXPECT_EQ(out.espChange, 0);
}
