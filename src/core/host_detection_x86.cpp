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

template <class Adapter>
Game::Api* Create() {
  return new Adapter();
}

// The modification leaves the executable as it is: only its file tells the
// two editions apart, and only when the adapter is made.
Game::Api* CreateCedarOrDogwood() {
  if (FileExists(kDogwoodMarker)) return new Game::Dogwood();
  return new Game::Cedar();
}

struct Edition {
  uint32_t identification;
  Game::Api* (*create)();
};

// Tested in this order.
constexpr Edition kEditions[] = {
    {Game::Hazel::kIdentification, Create<Game::Hazel>},
    {Game::Cedar::kIdentification, CreateCedarOrDogwood},
    {Game::Larch::kIdentification, Create<Game::Larch>},
    {Game::Larch::kSecondIdentification, Create<Game::Larch>},
    {Game::Birch::kIdentification, Create<Game::Birch>},
    {Game::Alder::kIdentification, Create<Game::Alder>},
    {Game::Juniper::kIdentification, Create<Game::Juniper>},
};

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
  for (const Edition& edition : kEditions)
    if (edition.identification == identification) return edition.create();
  return nullptr;
}
