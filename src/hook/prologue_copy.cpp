#include "hook/prologue_copy.h"

#include <cstring>
#include <mutex>

#include "hook/patch_manager.h"

namespace PeriscopeInternals {
namespace {

constexpr size_t kCodeBytes = 5 + kFollowingBytes;
constexpr size_t kCopyBytes = 32;
constexpr size_t kCopyCount = 64;

// Room for the copies inside our own code, so that it is executable
// wherever the plug-in runs; it is made writable only while a copy is
// written. Copies are never freed: a thread may be running one at any time.
// Each method's copy is made once for the bytes it saved, so the room holds
// far more than a process's few methods need.
__attribute__((naked, aligned(64))) void CopyRoom() { asm(".fill 2048, 1, 0xCC"); }
static_assert(kCopyBytes * kCopyCount == 2048);

struct Copy {
  void* method;
  uint8_t code[kCodeBytes];
};
Copy copies[kCopyCount];
size_t copyCount = 0;
std::mutex copyLock;

enum class Kind { kUnknown, kPlain, kJump, kCall };
struct Instruction {
  Kind kind;
  size_t length;
};

// The length of a ModRM byte and what it addresses (SIB byte, displacement).
size_t ModRmLength(const uint8_t* modrm) {
  const uint8_t mod = modrm[0] >> 6, rm = modrm[0] & 7;
  if (mod == 3) return 1;
  size_t length = 1;
  if (rm == 4) {
    ++length;
    if (mod == 0 && (modrm[1] & 7) == 5) length += 4;
  } else if (mod == 0 && rm == 5) {
    length += 4;
  }
  return length + (mod == 1 ? 1 : mod == 2 ? 4 : 0);
}

// The instruction at `code`, which has at least 11 bytes: enough for any of
// those known here.
Instruction Decode(const uint8_t* code) {
  const uint8_t opcode = code[0];
  if (opcode >= 0x50 && opcode <= 0x57) return {Kind::kPlain, 1};  // push r32
  switch (opcode) {
    case 0x89:  // mov r/m32,r32
    case 0x8B:  // mov r32,r/m32
      return {Kind::kPlain, 1 + ModRmLength(code + 1)};
    case 0x8D:  // lea r32,m
      if (code[1] >> 6 == 3) break;
      return {Kind::kPlain, 1 + ModRmLength(code + 1)};
    case 0x83:  // add, or, adc, sbb, and, sub, xor, cmp r/m32,imm8
      return {Kind::kPlain, 1 + ModRmLength(code + 1) + 1};
    case 0x81:  // the same with imm32
      return {Kind::kPlain, 1 + ModRmLength(code + 1) + 4};
    case 0xFF:  // push r/m32 (the opcode's other forms branch)
      if ((code[1] >> 3 & 7) != 6) break;
      return {Kind::kPlain, 1 + ModRmLength(code + 1)};
    case 0xE8:
      return {Kind::kCall, 5};
    case 0xE9:
      return {Kind::kJump, 5};
  }
  return {Kind::kUnknown, 0};
}

uint32_t Address(const void* code) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(code));
}

// Appends an opcode and its 32-bit operand.
uint8_t* Emit(uint8_t* out, uint8_t opcode, uint32_t operand) {
  *out = opcode;
  std::memcpy(out + 1, &operand, 4);
  return out + 5;
}

// Appends a jmp (E9) from `out`, where the copy will run from `runsAt`, to
// `destination`.
uint8_t* EmitJump(uint8_t* out, const uint8_t* start, uint8_t* runsAt, uint32_t destination) {
  return Emit(out, 0xE9, destination - (Address(runsAt) + static_cast<uint32_t>(out - start) + 5));
}

// Writes the copy of `code` from `method` into `buffer`, which runs at
// `runsAt`. False for an instruction not known here.
bool BuildCopy(const uint8_t (&code)[kCodeBytes], void* method, uint8_t (&buffer)[kCopyBytes],
               uint8_t* runsAt) {
  std::memset(buffer, 0xCC, sizeof buffer);
  uint8_t* out = buffer;
  size_t offset = 0;
  while (offset < 5) {
    const Instruction instruction = Decode(code + offset);
    const uint32_t next = Address(method) + static_cast<uint32_t>(offset + instruction.length);
    if (instruction.kind == Kind::kUnknown) return false;
    if (instruction.kind != Kind::kPlain) {
      uint32_t displacement;
      std::memcpy(&displacement, code + offset + 1, 4);
      // A call pushes the address that follows it in the method, so the
      // callee returns there and finds what it would have found.
      if (instruction.kind == Kind::kCall) out = Emit(out, 0x68, next);  // push imm32
      EmitJump(out, buffer, runsAt, next + displacement);
      return true;
    }
    std::memcpy(out, code + offset, instruction.length);
    out += instruction.length;
    offset += instruction.length;
  }
  EmitJump(out, buffer, runsAt, Address(method) + static_cast<uint32_t>(offset));
  return true;
}

}  // namespace

bool EntryPastPrologue(const uint8_t (&prologue)[5], const uint8_t (&following)[kFollowingBytes],
                       void* method, MethodEntry& entry) {
  uint8_t code[kCodeBytes];
  std::memcpy(code, prologue, 5);
  std::memcpy(code + 5, following, kFollowingBytes);
  auto* const room = reinterpret_cast<uint8_t*>(&CopyRoom);
  std::lock_guard<std::mutex> guard(copyLock);
  for (size_t i = 0; i < copyCount; ++i) {
    if (copies[i].method == method && std::memcmp(copies[i].code, code, sizeof code) == 0) {
      entry = {room + i * kCopyBytes};
      return true;
    }
  }
  if (copyCount == kCopyCount) return false;
  uint8_t* const at = room + copyCount * kCopyBytes;
  uint8_t buffer[kCopyBytes];
  if (!BuildCopy(code, method, buffer, at)) return false;
  PatchManager& patches = ThePatchManager();
  if (!patches.Unprotect(at, sizeof buffer)) return false;
  std::memcpy(at, buffer, sizeof buffer);
  patches.Reprotect(at);
  FlushInstructionCache(GetCurrentProcess(), at, sizeof buffer);
  copies[copyCount] = Copy{method, {}};
  std::memcpy(copies[copyCount].code, code, sizeof code);
  ++copyCount;
  entry = {at};
  return true;
}

}  // namespace PeriscopeInternals
