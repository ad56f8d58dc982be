// Tables for the edition adapters against their simulated hosts: a world
// is a fresh host made ready with the adapter constructed on it (which
// patches the host); slot rows arrange the world, let the host pass its
// HUD-flags call site and read one slot by name; filter rows run the host
// through its call site and check what it got back and what the adapter
// recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "game/api.h"
#include "support/api_slots.h"
#include "support/host_sim/host_sim_x86.h"

template <typename Host, typename Adapter>
struct EditionWorld {
  hostsim::HostSim sim;
  Host host{sim};
  std::unique_ptr<Adapter> adapter;

  EditionWorld() {
    host.MakeReady();
    adapter.reset(new Adapter);
    CurrentGame = adapter.get();
  }
  ~EditionWorld() { CurrentGame = nullptr; }
};

template <typename World>
struct SlotRow {
  const char* what;
  std::function<void(World&)> arrange;
  const char* slot;  // the operation, as ReadSlot names it
  Reading expected;
};

template <typename World>
void CheckSlots(const std::vector<SlotRow<World>>& rows) {
  for (const SlotRow<World>& row : rows) {
    SCOPED_TRACE(row.what);
    World world;
    row.arrange(world);
    world.host.PassHudFlags();
    EXPECT_EQ(ReadSlot(*world.adapter, row.slot), row.expected);
  }
}

// What every callee of the host keeps: EBX, ESI, EDI, EBP and a balanced
// stack once it has removed its arguments. `hostMovesEaxToEdi`: the host's
// own code after the call moved the result into EDI.
inline void ExpectHostKept(const hostsim::Registers& in, const hostsim::Registers& out,
                           bool hostMovesEaxToEdi = false) {
  EXPECT_EQ(out.ebx, in.ebx);
  EXPECT_EQ(out.esi, in.esi);
  EXPECT_EQ(out.edi, hostMovesEaxToEdi ? out.eax : in.edi);
  EXPECT_EQ(out.ebp, in.ebp);
  EXPECT_EQ(out.espChange, 0);
}

template <typename World>
struct FilterRow {
  const char* what;
  uint64_t previousFlags;  // an earlier pass, before the arrangement
  std::function<void(World&)> arrange;
  uint64_t flags;     // what the host function answers
  uint64_t received;  // what the host gets back
  bool ready;
  std::optional<bool> nos = {}, boost = {};  // for the editions whose filter records them
};

// `wide`: the host's bit set is 64 bits in EDX:EAX, otherwise 32 in EAX.
// `alsoCheck` checks what the edition's host function saw.
template <typename World>
void CheckHudFlagsFilter(const std::vector<FilterRow<World>>& rows, bool wide,
                         const std::function<void(World&)>& alsoCheck) {
  for (const FilterRow<World>& row : rows) {
    SCOPED_TRACE(row.what);
    World world;
    world.host.PassHudFlags(row.previousFlags);
    if (row.arrange) row.arrange(world);
    const hostsim::Registers after = world.host.PassHudFlags(row.flags);

    EXPECT_EQ(after.eax, static_cast<uint32_t>(row.received));
    if (wide) {
      EXPECT_EQ(after.edx, static_cast<uint32_t>(row.received >> 32));
    }
    ExpectHostKept(world.host.hostRegisters, after);
    alsoCheck(world);
    EXPECT_EQ(world.adapter->IsCarReady(), row.ready);
    if (row.nos) {
      EXPECT_EQ(world.adapter->HasNos(), *row.nos);
    }
    if (row.boost) {
      EXPECT_EQ(world.adapter->HasBoost(), *row.boost);
    }
  }
}
