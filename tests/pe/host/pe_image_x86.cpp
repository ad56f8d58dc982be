/*
 * Loads an i386 DLL from a byte vector without the system loader, and can list the names it
 * imports without mapping it. Load copies headers and sections into fresh writable memory,
 * relocates, binds imports, records the TLS and export details, and only then applies the
 * protections; the order matters because later steps read what earlier ones wrote. Header and
 * table fields of the raw file are read by file offset through ReadFile, those of the mapped image
 * by RVA through At. The export lookups read the mapped image, so they need it to stay mapped,
 * which it does until the object is destroyed.
 */
#include "pe_image_x86.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pehost {
namespace {

constexpr uint32_t kPage = 0x1000;

// The few header fields the loader needs, by their offsets.
constexpr uint32_t kOptional = 24;  // from the PE signature
constexpr uint32_t kEntryPointField = kOptional + 16;
constexpr uint32_t kImageBaseField = kOptional + 28;
constexpr uint32_t kImageSizeField = kOptional + 56;
constexpr uint32_t kHeadersSizeField = kOptional + 60;
constexpr uint32_t kDirectoryCountField = kOptional + 92;
constexpr uint32_t kDirectories = kOptional + 96;
enum Directory : uint32_t { kExports = 0, kImportsDir = 1, kRelocations = 5, kTls = 9 };

constexpr uint32_t kScnExecute = 0x20000000;
constexpr uint32_t kScnRead = 0x40000000;
constexpr uint32_t kScnWrite = 0x80000000;

// Leaves `out` unchanged on failure, so callers that ignore the result keep the zero they started
// with. Testing the offset first keeps the subtraction from wrapping: in a 100-byte file, 4 bytes
// at 98 fail because only 2 remain.
template <typename T>
bool ReadFile(const std::vector<uint8_t>& file, uint32_t offset, T& out) {
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}

struct Headers {
  uint32_t pe = 0;
  uint16_t sections = 0, optionalSize = 0;
  uint32_t imageBase = 0, imageSize = 0, headersSize = 0, entry = 0, directoryCount = 0;
};

bool ParseHeaders(const std::vector<uint8_t>& file, Headers& h, std::string& error) {
  uint32_t signature = 0;
  uint16_t machine = 0, magic = 0, characteristics = 0;
  if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z' || !ReadFile(file, 0x3C, h.pe) ||
      !ReadFile(file, h.pe, signature) || signature != 0x4550) {
    error = "not a PE file";
    return false;
  }
  ReadFile(file, h.pe + 4, machine);
  ReadFile(file, h.pe + 6, h.sections);
  ReadFile(file, h.pe + 20, h.optionalSize);
  ReadFile(file, h.pe + 22, characteristics);
  ReadFile(file, h.pe + kOptional, magic);
  if (machine != 0x14C || magic != 0x10B || !(characteristics & 0x2000)) {
    error = "not a PE32 i386 DLL";
    return false;
  }
  ReadFile(file, h.pe + kEntryPointField, h.entry);
  ReadFile(file, h.pe + kImageBaseField, h.imageBase);
  ReadFile(file, h.pe + kImageSizeField, h.imageSize);
  ReadFile(file, h.pe + kHeadersSizeField, h.headersSize);
  ReadFile(file, h.pe + kDirectoryCountField, h.directoryCount);
  return true;
}

struct Section {
  uint32_t virtualSize, virtualAddress, rawSize, rawOffset, characteristics;
};

// The section table follows the optional header, whose size the file states, at 40 bytes an entry.
// With the signature at 0x80 and an optional header of 0xE0 bytes, section 0 is at 0x178 and
// section 1 at 0x1A0.
Section ReadSection(const std::vector<uint8_t>& file, const Headers& h, unsigned i) {
  const uint32_t at = h.pe + kOptional + h.optionalSize + 40 * i;
  Section s{};
  ReadFile(file, at + 8, s.virtualSize);
  ReadFile(file, at + 12, s.virtualAddress);
  ReadFile(file, at + 16, s.rawSize);
  ReadFile(file, at + 20, s.rawOffset);
  ReadFile(file, at + 36, s.characteristics);
  return s;
}

// File offset of an RVA, for reading the import table without mapping.
bool FileOffset(const std::vector<uint8_t>& file, const Headers& h, uint32_t rva,
                uint32_t& offset) {
  for (unsigned i = 0; i < h.sections; ++i) {
    const Section s = ReadSection(file, h, i);
    // Only bytes stored in the file count, so an RVA in a section's zero-filled tail is not found.
    // For a section at RVA 0x2000 with raw data at 0x600, RVA 0x2010 gives 0x610.
    if (rva >= s.virtualAddress && rva - s.virtualAddress < s.rawSize) {
      offset = s.rawOffset + (rva - s.virtualAddress);
      return true;
    }
  }
  return false;
}

int Protection(uint32_t characteristics) {
  int prot = 0;
  if (characteristics & kScnRead) prot |= PROT_READ;
  if (characteristics & kScnWrite) prot |= PROT_READ | PROT_WRITE;
  if (characteristics & kScnExecute) prot |= PROT_READ | PROT_EXEC;
  return prot;
}

}  // namespace

PeImage::~PeImage() {
  // base stays 0 until the mapping is accepted, so a failure before that unmaps nothing here,
  // while a later one in Load releases the range.
  if (base) munmap(reinterpret_cast<void*>(static_cast<uintptr_t>(base)), size);
}

std::unique_ptr<PeImage> PeImage::Load(const std::vector<uint8_t>& file, uint32_t requested,
                                       const ImportBinder& binder, std::string& error) {
  Headers h;
  if (!ParseHeaders(file, h, error)) return nullptr;
  std::unique_ptr<PeImage> image(new PeImage);
  image->preferredBase = h.imageBase;
  image->size = (h.imageSize + kPage - 1) & ~(kPage - 1);
  const uint32_t want = requested ? requested : h.imageBase;
  // Without MAP_FIXED the address is a hint: when the range is in use the kernel picks another
  // place instead of replacing what is there, hence the comparison below.
  void* mapped = mmap(reinterpret_cast<void*>(static_cast<uintptr_t>(want)), image->size,
                      PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    error = "cannot map the image";
    return nullptr;
  }
  if (reinterpret_cast<uintptr_t>(mapped) != want) {
    munmap(mapped, image->size);
    char text[64];
    std::snprintf(text, sizeof text, "the range at 0x%x is taken", want);
    error = text;
    return nullptr;
  }
  image->base = want;
  auto* const bytes = static_cast<uint8_t*>(mapped);

  std::memcpy(bytes, file.data(), std::min<size_t>(h.headersSize, file.size()));
  for (unsigned i = 0; i < h.sections; ++i) {
    const Section s = ReadSection(file, h, i);
    // Raw data may be padded to the file's alignment, so no more than the virtual size is copied,
    // unless that is 0. With 0x200 raw and 0x1000 virtual bytes, 0x200 are copied and the rest
    // keeps the zeros of the fresh mapping.
    const uint32_t copy = std::min(s.rawSize, s.virtualSize ? s.virtualSize : s.rawSize);
    if (s.virtualAddress + copy > image->size || s.rawOffset + copy > file.size()) {
      error = "a section lies outside the image or the file";
      return nullptr;
    }
    std::memcpy(bytes + s.virtualAddress, file.data() + s.rawOffset, copy);
  }

  // Reads the mapped headers, so they must have been copied by now. An index past the directory
  // count or an RVA of 0 counts as absent.
  auto directory = [&](uint32_t index, uint32_t& rva, uint32_t& length) {
    rva = length = 0;
    if (index >= h.directoryCount) return false;
    rva = image->At<uint32_t>(h.pe + kDirectories + 8 * index);
    length = image->At<uint32_t>(h.pe + kDirectories + 8 * index + 4);
    return rva != 0;
  };
  uint32_t rva = 0, length = 0;

  // Unsigned wrap-around makes downward moves work: from 0x10000000 to 0x0F000000 the delta is
  // 0xFF000000, and the pointer 0x10001234 becomes 0x0F001234.
  const uint32_t delta = image->base - h.imageBase;
  if (delta != 0) {
    if (!directory(kRelocations, rva, length)) {
      error = "the image has no base relocations and cannot move";
      return nullptr;
    }
    for (uint32_t block = rva; block < rva + length;) {
      const uint32_t page = image->At<uint32_t>(block);
      const uint32_t blockSize = image->At<uint32_t>(block + 4);
      // The size includes the block's own 8-byte header, so less than 8 is malformed, and 0 would
      // never advance the loop.
      if (blockSize < 8) break;
      for (uint32_t entry = block + 8; entry < block + blockSize; entry += 2) {
        const uint16_t value = image->At<uint16_t>(entry);
        // The top 4 bits are the kind, the low 12 the offset in the page: 0x3024 is kind 3, a full
        // 32-bit address, at page + 0x24.
        const unsigned kind = value >> 12;
        if (kind == 0) continue;  // padding
        if (kind != 3) {
          error = "unknown base relocation kind " + std::to_string(kind);
          return nullptr;
        }
        auto* target = reinterpret_cast<uint32_t*>(bytes + page + (value & 0xFFF));
        *target += delta;
      }
      block += blockSize;
    }
  }

  if (directory(kImportsDir, rva, length)) {
    for (uint32_t descriptor = rva;; descriptor += 20) {
      const uint32_t lookup = image->At<uint32_t>(descriptor);
      const uint32_t nameRva = image->At<uint32_t>(descriptor + 12);
      const uint32_t addresses = image->At<uint32_t>(descriptor + 16);
      if (nameRva == 0 && addresses == 0) break;
      const std::string dll = reinterpret_cast<const char*>(bytes + nameRva);
      for (uint32_t i = 0;; ++i) {
        // Without a lookup table the address table itself still holds the name entries; each is
        // read before its slot is overwritten.
        const uint32_t thunk = image->At<uint32_t>((lookup ? lookup : addresses) + 4 * i);
        if (thunk == 0) break;
        if (thunk & 0x80000000) {
          error = dll + "!#" + std::to_string(thunk & 0xFFFF) + " (imported by ordinal)";
          return nullptr;
        }
        const std::string name = reinterpret_cast<const char*>(bytes + thunk + 2);
        void* bound = binder(dll, name);
        if (!bound) {
          error = dll + "!" + name;
          return nullptr;
        }
        *reinterpret_cast<uint32_t*>(bytes + addresses + 4 * i) =
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound));
      }
    }
  }

  // The directory's fields are absolute addresses, not RVAs, so they are right only after
  // relocation. The callback list ends with a zero entry.
  if (directory(kTls, rva, length)) {
    image->tlsStart = image->At<uint32_t>(rva);
    image->tlsEnd = image->At<uint32_t>(rva + 4);
    image->tlsIndex = image->At<uint32_t>(rva + 8);
    const uint32_t callbacks = image->At<uint32_t>(rva + 12);
    image->tlsZeroFill = image->At<uint32_t>(rva + 16);
    for (uint32_t at = callbacks; at; at += 4) {
      const uint32_t callback = *reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(at));
      if (!callback) break;
      image->tlsCallbacks.push_back(callback);
    }
  }
  // Stays 0 without an export directory, which the export lookups take as no exports.
  directory(kExports, image->exportRva, length);
  image->entryPoint = h.entry ? image->base + h.entry : 0;

  // Protections last, once nothing more is written: headers read-only, each
  // section as its characteristics say.
  mprotect(bytes, (h.headersSize + kPage - 1) & ~(kPage - 1), PROT_READ);
  for (unsigned i = 0; i < h.sections; ++i) {
    const Section s = ReadSection(file, h, i);
    const uint32_t span = (std::max(s.virtualSize, s.rawSize) + kPage - 1) & ~(kPage - 1);
    if (span) mprotect(bytes + s.virtualAddress, span, Protection(s.characteristics));
  }
  return image;
}

std::vector<ImportedName> PeImage::Imports(const std::vector<uint8_t>& file) {
  std::vector<ImportedName> result;
  Headers h;
  std::string error;
  uint32_t rva = 0, at = 0;
  if (!ParseHeaders(file, h, error) || h.directoryCount <= kImportsDir) return result;
  ReadFile(file, h.pe + kDirectories + 8 * kImportsDir, rva);
  if (!rva || !FileOffset(file, h, rva, at)) return result;
  auto text = [&](uint32_t textRva) {
    uint32_t offset = 0;
    if (!FileOffset(file, h, textRva, offset)) return std::string();
    return std::string(reinterpret_cast<const char*>(file.data() + offset));
  };
  // A descriptor past the end of the file reads as zeros, which ends the loop just as the
  // terminator does.
  for (;; at += 20) {
    uint32_t lookup = 0, nameRva = 0, addresses = 0, thunkAt = 0;
    ReadFile(file, at, lookup);
    ReadFile(file, at + 12, nameRva);
    ReadFile(file, at + 16, addresses);
    if (nameRva == 0 && addresses == 0) break;
    const std::string dll = text(nameRva);
    if (!FileOffset(file, h, lookup ? lookup : addresses, thunkAt)) break;
    for (uint32_t thunk = 0; ReadFile(file, thunkAt, thunk) && thunk; thunkAt += 4)
      if (!(thunk & 0x80000000)) result.push_back({dll, text(thunk + 2)});
  }
  return result;
}

uint32_t PeImage::Export(const std::string& name) const {
  if (!exportRva) return 0;
  const uint32_t count = At<uint32_t>(exportRva + 24);
  const uint32_t names = At<uint32_t>(exportRva + 32);
  const uint32_t ordinals = At<uint32_t>(exportRva + 36);
  // Entry i of the ordinal table belongs to name i and holds an index into the function table. The
  // base is added because the other overload takes an ordinal and subtracts it again: index 2 with
  // base 1 is ordinal 3.
  for (uint32_t i = 0; i < count; ++i) {
    const char* exported =
        reinterpret_cast<const char*>(static_cast<uintptr_t>(base + At<uint32_t>(names + 4 * i)));
    if (name == exported)
      return Export(At<uint16_t>(ordinals + 2 * i) + At<uint32_t>(exportRva + 16));
  }
  return 0;
}

uint32_t PeImage::Export(uint32_t ordinal) const {
  if (!exportRva) return 0;
  const uint32_t first = At<uint32_t>(exportRva + 16);
  const uint32_t count = At<uint32_t>(exportRva + 20);
  // The first test keeps the subtraction from wrapping. A function RVA of 0 marks an unused
  // ordinal.
  if (ordinal < first || ordinal - first >= count) return 0;
  const uint32_t functionRva = At<uint32_t>(At<uint32_t>(exportRva + 28) + 4 * (ordinal - first));
  return functionRva ? base + functionRva : 0;
}

// Names come in table order; exports that have only an ordinal do not appear.
std::vector<std::string> PeImage::ExportNames() const {
  std::vector<std::string> result;
  if (!exportRva) return result;
  const uint32_t count = At<uint32_t>(exportRva + 24);
  const uint32_t names = At<uint32_t>(exportRva + 32);
  for (uint32_t i = 0; i < count; ++i)
    result.emplace_back(
        reinterpret_cast<const char*>(static_cast<uintptr_t>(base + At<uint32_t>(names + 4 * i))));
  return result;
}

}  // namespace pehost
