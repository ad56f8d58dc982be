#include "game/host_memory_x86.h"

#include <bit>

#include "game/adapter_helpers.h"

namespace Game::Host {
namespace {

const volatile uint8_t* Field(std::initializer_list<uint32_t> chain) {
  return static_cast<const volatile uint8_t*>(ResolvePointerChain(chain.begin(), chain.size()));
}

// One load per field, so a value the host is writing at the same moment is
// read either whole before or whole after.
template <typename Bits>
Bits ReadBits(std::initializer_list<uint32_t> chain) {
  const volatile uint8_t* field = Field(chain);
  return field ? *reinterpret_cast<const volatile Bits*>(field) : Bits{};
}

}  // namespace

uint32_t ResolveAddress(std::initializer_list<uint32_t> chain) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Field(chain)));
}

float ReadFloat(std::initializer_list<uint32_t> chain) {
  return std::bit_cast<float>(ReadBits<uint32_t>(chain));
}

int ReadInt(std::initializer_list<uint32_t> chain) {
  return static_cast<int32_t>(ReadBits<uint32_t>(chain));
}

bool ReadFlag(std::initializer_list<uint32_t> chain) { return ReadBits<uint8_t>(chain) != 0; }

void ReadText(std::initializer_list<uint32_t> chain, std::string& text) {
  const volatile uint8_t* field = Field(chain);
  text.clear();
  if (!field) return;
  // Byte by byte, so nothing past the terminator is ever touched.
  for (size_t i = 0; i < kMaxTextBytes && field[i] != 0; ++i)
    text.push_back(static_cast<char>(field[i]));
}

void ReadTextWhile(bool ready, std::initializer_list<uint32_t> chain, std::string& text) {
  if (ready)
    ReadText(chain, text);
  else
    text.clear();
}

}  // namespace Game::Host
