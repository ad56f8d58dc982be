#include "inflate.h"

#include <array>

#include "length_codes.h"

namespace {

using namespace length_codes;

constexpr int kMaxBits = 15;

// Reads bits least significant first, as the format packs them; reading
// past the end sets `failed` and gives zeros.
struct BitReader {
  std::span<const uint8_t> in;
  size_t at = 0;
  uint32_t buffer = 0;
  int count = 0;
  bool failed = false;

  uint32_t Bits(int n) {
    while (count < n) {
      if (at == in.size()) {
        failed = true;
        return 0;
      }
      buffer |= uint32_t{in[at++]} << count;
      count += 8;
    }
    const uint32_t value = buffer & ((1u << n) - 1);
    buffer >>= n;
    count -= n;
    return value;
  }
  void ToByte() {
    buffer = 0;
    count = 0;
  }
};

// A canonical Huffman code as the format builds it from code lengths: the
// number of codes of each length, and the symbols in code order.
struct Huffman {
  std::array<uint16_t, kMaxBits + 1> counts{};
  std::array<uint16_t, 288> symbols{};

  // The codes left unused at the longest length: 0 for a complete code,
  // -1 for lengths that over-subscribe it. A code of no lengths at all is
  // complete and decodes nothing.
  int Build(const uint8_t* lengths, int n) {
    counts.fill(0);
    for (int i = 0; i < n; ++i) ++counts[lengths[i]];
    if (counts[0] == n) return 0;
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
      left = (left << 1) - counts[len];
      if (left < 0) return -1;
    }
    std::array<uint16_t, kMaxBits + 2> offsets{};
    for (int len = 1; len <= kMaxBits; ++len) offsets[len + 1] = offsets[len] + counts[len];
    for (int i = 0; i < n; ++i)
      if (lengths[i]) symbols[offsets[lengths[i]]++] = static_cast<uint16_t>(i);
    return left;
  }
  // A code may be incomplete only as a single code of one bit.
  bool Usable(int left, int n) const {
    return left == 0 || (left > 0 && counts[1] == 1 && n - counts[0] == 1);
  }

  // The next symbol, or -1 for a code that is not one.
  int Decode(BitReader& bits) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      code |= static_cast<int>(bits.Bits(1));
      if (bits.failed) return -1;
      const int count = counts[len];
      if (code - first < count) return symbols[index + code - first];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }
};

bool Codes(BitReader& bits, const Huffman& lengths, const Huffman& distances, size_t size,
           std::vector<uint8_t>& out) {
  for (;;) {
    const int symbol = lengths.Decode(bits);
    if (symbol < 0) return false;
    if (symbol < 256) {
      if (out.size() == size) return false;
      out.push_back(static_cast<uint8_t>(symbol));
    } else if (symbol == 256) {
      return true;
    } else {
      const int l = symbol - 257;
      if (l >= 29) return false;
      const size_t length = kLengthBase[l] + bits.Bits(kLengthExtra[l]);
      const int d = distances.Decode(bits);
      if (d < 0 || d >= 30) return false;
      const size_t distance = kDistanceBase[d] + bits.Bits(kDistanceExtra[d]);
      if (bits.failed || distance > out.size() || length > size - out.size()) return false;
      for (size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
  }
}

bool Stored(BitReader& bits, size_t size, std::vector<uint8_t>& out) {
  bits.ToByte();
  const uint32_t length = bits.Bits(16);
  const uint32_t complement = bits.Bits(16);
  if (bits.failed || (length ^ 0xFFFF) != complement) return false;
  if (bits.in.size() - bits.at < length || length > size - out.size()) return false;
  out.insert(out.end(), bits.in.begin() + static_cast<ptrdiff_t>(bits.at),
             bits.in.begin() + static_cast<ptrdiff_t>(bits.at + length));
  bits.at += length;
  return true;
}

bool Fixed(BitReader& bits, size_t size, std::vector<uint8_t>& out) {
  static const std::array<Huffman, 2> codes = [] {
    uint8_t lengths[288];
    for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    std::array<Huffman, 2> built;
    built[0].Build(lengths, 288);
    for (int i = 0; i < 30; ++i) lengths[i] = 5;
    built[1].Build(lengths, 30);  // two unused codes, which never decode
    return built;
  }();
  return Codes(bits, codes[0], codes[1], size, out);
}

bool Dynamic(BitReader& bits, size_t size, std::vector<uint8_t>& out) {
  static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                         11, 4,  12, 3, 13, 2, 14, 1, 15};
  const int lengthCount = static_cast<int>(bits.Bits(5)) + 257;
  const int distanceCount = static_cast<int>(bits.Bits(5)) + 1;
  const int codeCount = static_cast<int>(bits.Bits(4)) + 4;
  if (bits.failed || lengthCount > 286 || distanceCount > 30) return false;
  uint8_t lengths[320] = {};
  for (int i = 0; i < codeCount; ++i) lengths[kOrder[i]] = static_cast<uint8_t>(bits.Bits(3));
  Huffman codeLengths;
  if (bits.failed || codeLengths.Build(lengths, 19) != 0) return false;
  int i = 0;
  while (i < lengthCount + distanceCount) {
    const int symbol = codeLengths.Decode(bits);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t repeated = 0;
    int times;
    if (symbol == 16) {
      if (i == 0) return false;
      repeated = lengths[i - 1];
      times = 3 + static_cast<int>(bits.Bits(2));
    } else if (symbol == 17) {
      times = 3 + static_cast<int>(bits.Bits(3));
    } else {
      times = 11 + static_cast<int>(bits.Bits(7));
    }
    if (bits.failed || i + times > lengthCount + distanceCount) return false;
    while (times--) lengths[i++] = repeated;
  }
  if (lengths[256] == 0) return false;  // no end of block
  Huffman literals, distances;
  if (!literals.Usable(literals.Build(lengths, lengthCount), lengthCount) ||
      !distances.Usable(distances.Build(lengths + lengthCount, distanceCount), distanceCount))
    return false;
  return Codes(bits, literals, distances, size, out);
}

}  // namespace

bool Inflate(std::span<const uint8_t> in, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  BitReader bits{in};
  for (bool last = false; !last;) {
    last = bits.Bits(1) != 0;
    const uint32_t type = bits.Bits(2);
    if (bits.failed) return false;
    const bool ok = type == 0   ? Stored(bits, size, out)
                    : type == 1 ? Fixed(bits, size, out)
                    : type == 2 ? Dynamic(bits, size, out)
                                : false;
    if (!ok || bits.failed) return false;
  }
  return out.size() == size;
}
