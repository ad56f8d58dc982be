#include "core/host_detection_x86.h"

#include <cstring>

#include "config/load_config.h"
#include "game/alder_x86.h"
#include "game/birch_x86.h"
#include "game/cedar_x86.h"
#include "game/dogwood_x86.h"
#include "game/hazel_x86.h"
#include "game/juniper_x86.h"
#include "game/larch_x86.h"
#include "system.h"

namespace {

constexpr uint32_t kPreferredBase = 0x400000;
constexpr uint32_t kPeHeaderOffsetField = 0x3C;
constexpr uint32_t kEntryPointField = 0x28;

// Set next to the executable by the online-play modification of the Cedar
// edition, which runs the Cedar executable unchanged.
constexpr const char* kDogwoodMarker = "scripts\\Dogwood.asi";

uint32_t ReadU32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

uint32_t HostIdentification() {
  const auto* image = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
  const uint32_t peHeader = ReadU32(image + kPeHeaderOffsetField);
  return kPreferredBase + ReadU32(image + peHeader + kEntryPointField);
}

Game::Api* CreateEditionAdapter(uint32_t identification) {
  switch (identification) {
    case 0x87E926:
      return new Game::Hazel();
    case 0x7C4040:
      if (FileExists(kDogwoodMarker)) return new Game::Dogwood();
      return new Game::Cedar();
    case 0x8AEC55:
    case 0x14082ED:
      return new Game::Larch();
    case 0x75BCC7:
      return new Game::Birch();
    case 0x670CB5:
      return new Game::Alder();
    case 0x828C25:
      return new Game::Juniper();
    default:
      return nullptr;
  }
}
