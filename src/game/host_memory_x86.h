// Reading fields of the host's data through pointer chains [A, o1, o2, ...]
// (see ResolvePointerChain). A chain of one address is a direct read. When
// the chain breaks, nothing is read and the neutral value comes back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace Game::Host {

// Longest text taken from the host: a field that lost its terminator cannot
// make the copy run on through the host's memory.
constexpr size_t kMaxTextBytes = 256;

// The address the chain leads to, for records and objects whose fields are
// read or used one by one; 0 when the chain breaks.
uint32_t ResolveAddress(std::initializer_list<uint32_t> chain);

float ReadFloat(std::initializer_list<uint32_t> chain);
int ReadInt(std::initializer_list<uint32_t> chain);
// A byte field; any non-zero value is true.
bool ReadFlag(std::initializer_list<uint32_t> chain);
// The bytes up to the terminator, at most kMaxTextBytes of them, written
// over `text` in its own storage; empty when the chain breaks.
void ReadText(std::initializer_list<uint32_t> chain, std::string& text);
// ReadText while `ready`, else empty: for a name the host keeps in place
// only while the car is in play.
void ReadTextWhile(bool ready, std::initializer_list<uint32_t> chain, std::string& text);

}  // namespace Game::Host
