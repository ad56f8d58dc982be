#include "support/host_memory_x86.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace hostsim {
namespace {

void* HostPointer(uint32_t address) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

// The range stays mapped until the process ends.
void MapOnce() {
  static std::once_flag mapped;
  std::call_once(mapped, [] {
    void* at =
        mmap(HostPointer(kHostBegin), kHostEnd - kHostBegin, PROT_READ | PROT_WRITE | PROT_EXEC,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (at != HostPointer(kHostBegin)) {
      std::fprintf(stderr, "cannot map the host range 0x%x-0x%x\n", kHostBegin, kHostEnd);
      std::abort();
    }
  });
}

}  // namespace

void ResetHostMemory() {
  MapOnce();
  SetProtection(kHostBegin, kHostEnd - kHostBegin, PAGE_EXECUTE_READWRITE);
  // Private anonymous pages read as zero again once dropped.
  madvise(HostPointer(kHostBegin), kHostEnd - kHostBegin, MADV_DONTNEED);
}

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

DWORD PageProtection(uint32_t address) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return 0;
  char line[512];
  DWORD protection = 0;
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long long low, high;
    char perms[5] = {};
    if (std::sscanf(line, "%llx-%llx %4s", &low, &high, perms) != 3) continue;
    if (address < low || address >= high) continue;
    bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
    if (x)
      protection = w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
    else
      protection = w ? PAGE_READWRITE : r ? PAGE_READONLY : PAGE_NOACCESS;
    break;
  }
  std::fclose(maps);
  return protection;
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
