// The deflate format's encoder (RFC 1951), small and deterministic: matches
// of three bytes and more found through a hash of their first three, coded
// with the format's fixed Huffman codes, in one block. Input that does not
// shrink comes out larger: the caller stores that as it is.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

std::vector<uint8_t> Deflate(std::span<const uint8_t> in);
