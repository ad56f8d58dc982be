// The host executable's address range, mapped at its fixed addresses inside
// the 32-bit test process, with helpers that put machine code and data there:
// tests call host functions, follow pointer chains and patch code exactly
// where an edition's adapter does in the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "system.h"

namespace hostsim {

constexpr uint32_t kHostBegin = 0x00400000;
constexpr uint32_t kHostEnd = 0x01500000;

// Maps the range on first use, then makes it all zero and readable, writable
// and executable again. Tests call it in their set-up.
void ResetHostMemory();

void WriteBytes(uint32_t address, const void* data, size_t size);
void WriteBytes(uint32_t address, std::initializer_list<uint8_t> bytes);
std::vector<uint8_t> ReadBytes(uint32_t address, size_t size);
// The text and its terminator.
void WriteText(uint32_t address, const std::string& text);

template <typename T>
void Poke(uint32_t address, T value) {
  WriteBytes(address, &value, sizeof value);
}

template <typename T>
T Peek(uint32_t address) {
  T value;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof value);
  return value;
}

// Changes protections through VirtualProtect, as the game's own loader and
// other plug-ins would, so the stand-in's bookkeeping stays right.
void SetProtection(uint32_t address, size_t size, DWORD protection);
// The protection of the page holding `address`, as the kernel reports it.
DWORD PageProtection(uint32_t address);

// Read-write-execute memory outside the host range, reserved lazily;
// null when it cannot be had.
uint8_t* MapArena(size_t bytes);
void UnmapArena(uint8_t* arena, size_t bytes);
// Makes the image headers at `headers` (0: none) what the plug-in finds as
// the process's executable.
void ShowAsExecutable(uint32_t headers);

// Emits x86-32 machine code from a fixed address on; each call appends one
// instruction. Registers named in a helper are the only ones it changes.
class CodeWriter {
 public:
  enum Reg : uint8_t { Eax, Ecx, Edx, Ebx, Esp, Ebp, Esi, Edi };

  explicit CodeWriter(uint32_t address) : start(address), next(address) {}

  uint32_t Start() const { return start; }
  uint32_t Here() const { return next; }

  CodeWriter& Bytes(std::initializer_list<uint8_t> bytes);
  // A 32-bit immediate or address, after opcode bytes given with Bytes.
  CodeWriter& Word(uint32_t value);
  CodeWriter& MovEax(uint32_t value);
  CodeWriter& MovEcx(uint32_t value);
  CodeWriter& MovEdx(uint32_t value);
  CodeWriter& Push(uint32_t value);
  // mov reg, [address] / mov [address], reg
  CodeWriter& Load(Reg reg, uint32_t address);
  CodeWriter& Store(uint32_t address, Reg reg);
  // mov [address], eax / ecx / edx
  CodeWriter& StoreEax(uint32_t address);
  CodeWriter& StoreEcx(uint32_t address);
  CodeWriter& StoreEdx(uint32_t address);
  // mov eax, [esp + offset]: offset 4 is the first stack argument on entry.
  CodeWriter& LoadEaxFromStack(uint8_t offset);
  // mov eax, [eax]
  CodeWriter& LoadEaxFromEax();
  // mov dword [eax], value
  CodeWriter& StoreAtEax(uint32_t value);
  // fld dword [address] / fld dword [esp + offset] / fmul dword [address]
  CodeWriter& LoadFloat(uint32_t address);
  CodeWriter& LoadFloatFromStack(uint8_t offset);
  CodeWriter& MultiplyFloat(uint32_t address);
  // fstp qword [address]: takes an x87 result off the stack.
  CodeWriter& StoreDouble(uint32_t address);
  CodeWriter& Call(uint32_t destination);
  CodeWriter& Jmp(uint32_t destination);
  // ret, removing `argumentBytes` of stack arguments.
  CodeWriter& Ret(uint16_t argumentBytes = 0);

 private:
  CodeWriter& Emit(std::initializer_list<uint8_t> bytes);
  CodeWriter& Emit32(uint32_t value);

  uint32_t start;
  uint32_t next;
};

}  // namespace hostsim
