// Defaults shared by the edition adapters.
#pragma once

#include <cstdint>

#include "game/api.h"

namespace Game {

class BaseGame : public Api {
 public:
  // Waits for the game's device and hooks its EndScene and Reset to the
  // frame driver. It reaches up to core/ and hook/, so it is defined there:
  // core/hud_attach_x86.cpp, and core/hud_attach_x64.cpp (doing nothing)
  // where there is no device hook.
  void Init() override;
  float GetShakeFactor() override;
  int GetNosCount() override;
  bool HasNosCount() override;
  bool HasSpeedbreaker() override;
  // GetCarName's answer, for an adapter that holds the name itself (the
  // scripted game of the tools).
  void CopyCarName(std::string& name) override;
};

// What an edition reads from its host, one function for each slot that
// every edition answers itself.
struct HostReads {
  IDirect3DDevice9** (*devicePointerAddress)();
  float (*boost)();
  bool (*hasBoost)();
  float (*nos)();
  bool (*hasNos)();
  float (*speedbreaker)();
  float (*speed)();
  bool (*carReady)();
  float (*rpm)();
  float (*redline)();
  int (*gear)();
  bool (*metric)();
  bool (*perfectZone)();
  void (*copyCarName)(std::string& name);
};

// The read of a slot for which the edition's host has nothing: it answers
// 0 or false.
template <typename T>
T Absent() {
  return T{};
}

// The devicePointerAddress of an edition whose host keeps its device in a
// variable at a fixed address.
template <uint32_t Address>
IDirect3DDevice9** DeviceAt() {
  return reinterpret_cast<IDirect3DDevice9**>(uintptr_t{Address});
}

// An edition's adapter: its reads, and the slots in which editions differ
// (HasSpeedbreaker, the nitrous count, the shake) overridden where they
// do. The adapters read the car's name from the host straight into the
// caller's string; GetCarName makes a string of its own from that.
class HostGame : public BaseGame {
 public:
  explicit HostGame(const HostReads& reads) : reads_(reads) {}

  IDirect3DDevice9** GetDevicePointerAddress() final { return reads_.devicePointerAddress(); }
  float GetBoost() final { return reads_.boost(); }
  bool HasBoost() final { return reads_.hasBoost(); }
  float GetNos() final { return reads_.nos(); }
  bool HasNos() final { return reads_.hasNos(); }
  float GetSpeedbreaker() final { return reads_.speedbreaker(); }
  float GetSpeed() final { return reads_.speed(); }
  bool IsCarReady() final { return reads_.carReady(); }
  float GetRpm() final { return reads_.rpm(); }
  float GetRedline() final { return reads_.redline(); }
  int GetGear() final { return reads_.gear(); }
  bool IsMetric() final { return reads_.metric(); }
  bool IsInPerfectZone() final { return reads_.perfectZone(); }
  std::string GetCarName() final;
  void CopyCarName(std::string& name) final { reads_.copyCarName(name); }

 private:
  const HostReads& reads_;
};

}  // namespace Game
