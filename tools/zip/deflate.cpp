#include "deflate.h"

#include <algorithm>
#include <array>

#include "length_codes.h"

namespace {

using namespace length_codes;

constexpr size_t kWindow = 32768;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
// How many earlier places of the same hash are tried: enough for a HUD's
// textures, and the same every run.
constexpr int kChain = 48;
constexpr int kHashBits = 15;

struct BitWriter {
  std::vector<uint8_t> out;
  uint32_t buffer = 0;
  int count = 0;

  // `n` bits of `value`, least significant first.
  void Bits(uint32_t value, int n) {
    buffer |= value << count;
    count += n;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(buffer));
      buffer >>= 8;
      count -= 8;
    }
  }
  // A Huffman code goes most significant bit first.
  void Code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
    Bits(reversed, length);
  }
  void Flush() {
    if (count > 0) out.push_back(static_cast<uint8_t>(buffer));
    buffer = 0;
    count = 0;
  }
};

// The fixed code of a literal or length symbol.
void Symbol(BitWriter& bits, int symbol) {
  if (symbol < 144)
    bits.Code(0x30 + symbol, 8);
  else if (symbol < 256)
    bits.Code(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    bits.Code(symbol - 256, 7);
  else
    bits.Code(0xC0 + symbol - 280, 8);
}

void Match(BitWriter& bits, size_t length, size_t distance) {
  const int l =
      static_cast<int>(std::upper_bound(std::begin(kLengthBase), std::end(kLengthBase), length) -
                       std::begin(kLengthBase)) -
      1;
  Symbol(bits, 257 + l);
  bits.Bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  const int d = static_cast<int>(
                    std::upper_bound(std::begin(kDistanceBase), std::end(kDistanceBase), distance) -
                    std::begin(kDistanceBase)) -
                1;
  bits.Code(static_cast<uint32_t>(d), 5);
  bits.Bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

uint32_t Hash(const uint8_t* p) {
  const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<uint8_t> Deflate(std::span<const uint8_t> in) {
  BitWriter bits;
  bits.Bits(1, 1);  // the last block
  bits.Bits(1, 2);  // fixed codes
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  // The chains within the window only: a place is overwritten by the one a
  // window later, which is never inserted before the walk has left it
  // behind, so the memory stays the window's whatever the input's size.
  std::vector<int64_t> previous(kWindow, -1);
  auto insert = [&](size_t at) {
    if (at + kMinMatch > in.size()) return;
    const uint32_t h = Hash(&in[at]);
    previous[at % kWindow] = head[h];
    head[h] = static_cast<int64_t>(at);
  };
  size_t at = 0;
  while (at < in.size()) {
    size_t bestLength = 0, bestDistance = 0;
    if (at + kMinMatch <= in.size()) {
      const size_t limit = std::min(kMaxMatch, in.size() - at);
      int64_t candidate = head[Hash(&in[at])];
      for (int tries = 0; candidate >= 0 && tries < kChain; ++tries) {
        const size_t from = static_cast<size_t>(candidate);
        if (at - from > kWindow) break;
        size_t length = 0;
        while (length < limit && in[from + length] == in[at + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestDistance = at - from;
          if (length == limit) break;
        }
        candidate = previous[from % kWindow];
      }
    }
    if (bestLength >= kMinMatch) {
      Match(bits, bestLength, bestDistance);
      for (size_t i = 0; i < bestLength; ++i) insert(at + i);
      at += bestLength;
    } else {
      Symbol(bits, in[at]);
      insert(at);
      ++at;
    }
  }
  Symbol(bits, 256);
  bits.Flush();
  return std::move(bits.out);
}
