#include "game/cedar_filter_x86.h"

#include "game/adapter_helpers.h"

namespace Game::CedarHost {
namespace {

constexpr uint32_t kHudFlagsFunction = 0x57CA60;
// When it answers true, the bit set goes back to the host unfiltered.
constexpr uint32_t kSkipFilterCheck = 0x4D6150;
// Confirms on the HUD-flags object that the car is in play.
constexpr uint32_t kCarConfirmed = 0x5A0C20;

constexpr unsigned kReadyBit = 1;
constexpr unsigned kNitrousBit = 11;
constexpr unsigned kBoostBit = 17;
constexpr unsigned kReplacedBits[] = {1, 11, 17, 18, 27};

}  // namespace

std::atomic<bool> readyFlag{false};
std::atomic<bool> nitrousFlag{false};
std::atomic<bool> boostFlag{false};

uint64_t Filter(void* object, uint64_t flags) {
  readyFlag = false;
  if (Host::PlainCall<uint8_t>(kSkipFilterCheck) != 0) return flags;
  readyFlag = TestBit64(flags, kReadyBit) && Host::MemberCall<uint8_t>(kCarConfirmed, object) != 0;
  nitrousFlag = TestBit64(flags, kNitrousBit);
  boostFlag = TestBit64(flags, kBoostBit);
  for (unsigned bit : kReplacedBits) ClearBit64(flags, bit);
  return flags;
}

uint64_t HOST_THISCALL FilterEntry(void* object, uint32_t argument) {
  return Filter(object, Host::MemberCall<uint64_t>(kHudFlagsFunction, object, argument));
}

}  // namespace Game::CedarHost
