// The adapter of the Hazel edition: host functions for the telemetry, and
// two redirected host calls that report whether the host's driving HUD is up
// and how hard the host shakes it.
#pragma once

#include <atomic>
#include <cstdint>

#include "game/base_game.h"

namespace Game {

namespace HazelHost {

// Written by the host's threads as they pass the redirected calls, read by
// the render thread.
extern std::atomic<bool> hostHudShown;
extern std::atomic<double> capturedShake;
static_assert(std::atomic<double>::is_always_lock_free,
              "a host thread must never wait for the render thread's lock");

}  // namespace HazelHost

class Hazel : public HostGame {
 public:
  // The executable's identification value (HostIdentification).
  static constexpr uint32_t kIdentification = 0x87E926;

  // Redirects the host's HUD-flags call and its shake call.
  Hazel();

  float GetShakeFactor() override;
};

}  // namespace Game
