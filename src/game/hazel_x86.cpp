#include "game/hazel_x86.h"

#include "game/adapter_helpers.h"
#include "game/host_call_x86.h"
#include "game/host_memory_x86.h"
#include "game/memory_patch_x86.h"

namespace Game {
namespace {

// Host code and data of the Hazel executable.
constexpr uint32_t kHudFlagsSite = 0x5E6F7B;
constexpr uint32_t kHudFlagsFunction = 0x5DC4B0;
constexpr uint32_t kShakeSite = 0x5E6FC6;
constexpr uint32_t kShakeFunction = 0x5D53A0;
constexpr uint32_t kDevicePointer = 0xAB0ABC;
constexpr uint32_t kBoost = 0x4B6730;
constexpr uint32_t kNos = 0x4B67F0;
constexpr uint32_t kSpeedbreaker = 0x4B6870;
constexpr uint32_t kSpeed = 0x4B6500;
constexpr uint32_t kFirstReadyCheck = 0x4B6DA0;
constexpr uint32_t kSecondReadyCheck = 0x4C3540;
constexpr uint32_t kRpm = 0x4B65F0;
constexpr uint32_t kRedline = 0x4B6690;
constexpr uint32_t kGear = 0x4B68C0;
constexpr uint32_t kUnits = 0x4A4550;
constexpr uint32_t kPerfectZone = 0x4B6BF0;
constexpr uint32_t kCarNameBase = 0xA9F168;

// The host's HUD bits: its driving HUD as a whole, and the parts drawn here
// instead.
constexpr unsigned kDrivingHudBit = 1;
constexpr unsigned kReplacedBits[] = {1, 11, 18};

// Reached by the host's call at kHudFlagsSite in place of kHudFlagsFunction.
uint32_t HOST_THISCALL HudFlagsFilter(void* object, uint32_t argument) {
  uint32_t flags = Host::MemberCall<uint32_t>(kHudFlagsFunction, object, argument);
  HazelHost::hostHudShown = TestBit32(flags, kDrivingHudBit);
  for (unsigned bit : kReplacedBits) ClearBit32(flags, bit);
  return flags;
}

// Reached by the host's call at kShakeSite in place of kShakeFunction; the
// host gets the value unchanged.
double HOST_THISCALL ShakeCapture(void* object, float argument) {
  double shake = Host::MemberCall<double>(kShakeFunction, object, argument);
  HazelHost::capturedShake = shake;
  return shake;
}

// Both host checks are made every time, in this order.
bool IsCarReady() {
  Host::OutCallResult<int32_t> first = Host::OutCall<int32_t>(kFirstReadyCheck);
  Host::OutCallResult<int32_t> second = Host::OutCall<int32_t>(kSecondReadyCheck);
  return first.value != 0 && first.flag && HazelHost::hostHudShown && second.value != 0 &&
         second.flag;
}

float GetBoost() { return IsCarReady() ? Host::OutCall<float>(kBoost).value : 0.0f; }

bool HasBoost() { return Host::OutCall<float>(kBoost).flag; }

float GetNos() { return IsCarReady() ? Host::OutCall<float>(kNos).value : 0.0f; }

bool HasNos() { return IsCarReady() && Host::OutCall<float>(kNos).flag; }

float GetSpeedbreaker() { return IsCarReady() ? Host::OutCall<float>(kSpeedbreaker).value : 0.0f; }

float GetSpeed() { return Host::OutCall<float>(kSpeed).value; }

float GetRpm() { return Host::OutCall<float>(kRpm).value; }

float GetRedline() { return Host::OutCall<float>(kRedline).value; }

int GetGear() { return Host::OutCall<int32_t>(kGear).value; }

bool IsMetric() {
  if (!IsCarReady()) return false;
  int32_t units = 0;
  Host::PlainCall<void>(kUnits, &units);
  return units == 1;
}

bool IsInPerfectZone() { return Host::OutCall<int32_t>(kPerfectZone).value != 0; }

void CopyCarName(std::string& name) {
  Host::ReadTextWhile(IsCarReady(), {kCarNameBase, 0x24, 0x20, 0x0}, name);
}

constexpr HostReads kReads(&DeviceAt<kDevicePointer>, &GetBoost, &HasBoost, &GetNos, &HasNos,
                           &GetSpeedbreaker, &GetSpeed, &IsCarReady, &GetRpm, &GetRedline, &GetGear,
                           &IsMetric, &IsInPerfectZone, &CopyCarName);

}  // namespace

namespace HazelHost {

std::atomic<bool> hostHudShown{false};
std::atomic<double> capturedShake{0.0};

}  // namespace HazelHost

Hazel::Hazel() : HostGame(kReads) {
  MakeCall(kHudFlagsSite, reinterpret_cast<uintptr_t>(&HudFlagsFilter));
  MakeCall(kShakeSite, reinterpret_cast<uintptr_t>(&ShakeCapture));
}

float Hazel::GetShakeFactor() { return static_cast<float>(1.0 - HazelHost::capturedShake); }

}  // namespace Game
