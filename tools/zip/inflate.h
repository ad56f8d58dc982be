// The deflate format's decoder (RFC 1951): stored, fixed and dynamic
// Huffman blocks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Decodes `in` into `out`, which must come to exactly `size` bytes: a
// stream that would give more, ends early, or holds a code or distance the
// format forbids fails, and `out` is then of no use. The output never grows
// past `size`, whatever the input claims.
bool Inflate(std::span<const uint8_t> in, size_t size, std::vector<uint8_t>& out);
