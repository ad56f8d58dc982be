#include "support/host_memory_x86.h"

#include <cstdio>
#include <cstdlib>

namespace hostsim {
namespace {

void* HostPointer(uint32_t address) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

}  // namespace

void WriteBytes(uint32_t address, const void* data, size_t size) {
  std::memcpy(HostPointer(address), data, size);
}

void WriteBytes(uint32_t address, std::initializer_list<uint8_t> bytes) {
  WriteBytes(address, bytes.begin(), bytes.size());
}

std::vector<uint8_t> ReadBytes(uint32_t address, size_t size) {
  const auto* at = static_cast<const uint8_t*>(HostPointer(address));
  return std::vector<uint8_t>(at, at + size);
}

void WriteText(uint32_t address, const std::string& text) {
  WriteBytes(address, text.c_str(), text.size() + 1);
}

void SetProtection(uint32_t address, size_t size, DWORD protection) {
  DWORD previous;
  if (!VirtualProtect(HostPointer(address), size, protection, &previous)) {
    std::fprintf(stderr, "cannot protect 0x%x (+%zu) as 0x%lx\n", address, size,
                 static_cast<unsigned long>(protection));
    std::abort();
  }
}

CodeWriter& CodeWriter::Emit(std::initializer_list<uint8_t> bytes) {
  WriteBytes(next, bytes);
  next += static_cast<uint32_t>(bytes.size());
  return *this;
}

CodeWriter& CodeWriter::Emit32(uint32_t value) {
  Poke(next, value);
  next += 4;
  return *this;
}

CodeWriter& CodeWriter::Bytes(std::initializer_list<uint8_t> bytes) { return Emit(bytes); }

CodeWriter& CodeWriter::Word(uint32_t value) { return Emit32(value); }

CodeWriter& CodeWriter::MovEax(uint32_t value) { return Emit({0xB8}).Emit32(value); }

CodeWriter& CodeWriter::MovEcx(uint32_t value) { return Emit({0xB9}).Emit32(value); }

CodeWriter& CodeWriter::Push(uint32_t value) { return Emit({0x68}).Emit32(value); }

CodeWriter& CodeWriter::MovEdx(uint32_t value) { return Emit({0xBA}).Emit32(value); }

CodeWriter& CodeWriter::StoreEax(uint32_t address) { return Emit({0xA3}).Emit32(address); }

CodeWriter& CodeWriter::StoreEcx(uint32_t address) { return Emit({0x89, 0x0D}).Emit32(address); }

CodeWriter& CodeWriter::StoreEdx(uint32_t address) { return Emit({0x89, 0x15}).Emit32(address); }

CodeWriter& CodeWriter::LoadEaxFromStack(uint8_t offset) {
  return Emit({0x8B, 0x44, 0x24, offset});
}

CodeWriter& CodeWriter::LoadEaxFromEax() { return Emit({0x8B, 0x00}); }

CodeWriter& CodeWriter::StoreAtEax(uint32_t value) { return Emit({0xC7, 0x00}).Emit32(value); }

CodeWriter& CodeWriter::LoadFloat(uint32_t address) { return Emit({0xD9, 0x05}).Emit32(address); }

CodeWriter& CodeWriter::LoadFloatFromStack(uint8_t offset) {
  return Emit({0xD9, 0x44, 0x24, offset});
}

CodeWriter& CodeWriter::MultiplyFloat(uint32_t address) {
  return Emit({0xD8, 0x0D}).Emit32(address);
}

CodeWriter& CodeWriter::Load(Reg reg, uint32_t address) {
  if (reg == Eax) return Emit({0xA1}).Emit32(address);
  return Emit({0x8B, static_cast<uint8_t>(0x05 | reg << 3)}).Emit32(address);
}

CodeWriter& CodeWriter::Store(uint32_t address, Reg reg) {
  if (reg == Eax) return Emit({0xA3}).Emit32(address);
  return Emit({0x89, static_cast<uint8_t>(0x05 | reg << 3)}).Emit32(address);
}

CodeWriter& CodeWriter::StoreDouble(uint32_t address) { return Emit({0xDD, 0x1D}).Emit32(address); }

CodeWriter& CodeWriter::Call(uint32_t destination) {
  uint32_t displacement = destination - (next + 5);
  return Emit({0xE8}).Emit32(displacement);
}

CodeWriter& CodeWriter::Jmp(uint32_t destination) {
  uint32_t displacement = destination - (next + 5);
  return Emit({0xE9}).Emit32(displacement);
}

CodeWriter& CodeWriter::Ret(uint16_t argumentBytes) {
  if (argumentBytes == 0) return Emit({0xC3});
  return Emit(
      {0xC2, static_cast<uint8_t>(argumentBytes), static_cast<uint8_t>(argumentBytes >> 8)});
}

}  // namespace hostsim
