// A PE32 image mapped into this process as the Windows loader maps a DLL:
// headers and sections at their addresses from a chosen base, base
// relocations applied when that is not the preferred one, every import bound
// by name, section protections set. Calling its TLS callbacks and entry
// point is the caller's (plugin_host_x86.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pehost {

// The address bound to `dll`!`name` (the DLL name as the import table spells
// it), or null when the host does not provide it.
using ImportBinder = std::function<void*(const std::string& dll, const std::string& name)>;

struct ImportedName {
  std::string dll;
  std::string name;
};

class PeImage {
 public:
  ~PeImage();
  PeImage(const PeImage&) = delete;
  PeImage& operator=(const PeImage&) = delete;

  // Maps `file` at `base` (0: its preferred base). Null with `error` set
  // when the file is not a PE32 i386 DLL, the range is taken, a relocation
  // kind is unknown or an import is not provided ("dll!function").
  static std::unique_ptr<PeImage> Load(const std::vector<uint8_t>& file, uint32_t base,
                                       const ImportBinder& binder, std::string& error);
  // Every name the file imports, in table order, without mapping it.
  static std::vector<ImportedName> Imports(const std::vector<uint8_t>& file);

  uint32_t Base() const { return base; }
  uint32_t PreferredBase() const { return preferredBase; }
  uint32_t Size() const { return size; }
  bool Contains(uint32_t address) const { return address - base < size; }
  uint32_t EntryPoint() const { return entryPoint; }

  // Static TLS, as the TLS directory describes it (absolute addresses).
  uint32_t TlsTemplateStart() const { return tlsStart; }
  uint32_t TlsTemplateSize() const { return tlsEnd - tlsStart; }
  uint32_t TlsZeroFill() const { return tlsZeroFill; }
  uint32_t TlsIndexAddress() const { return tlsIndex; }
  const std::vector<uint32_t>& TlsCallbacks() const { return tlsCallbacks; }

  // Exports: by name, and by ordinal (the export table's base included);
  // 0 when there is no such export.
  uint32_t Export(const std::string& name) const;
  uint32_t Export(uint32_t ordinal) const;
  std::vector<std::string> ExportNames() const;

 private:
  PeImage() = default;
  template <typename T>
  T At(uint32_t rva) const {
    return *reinterpret_cast<const T*>(static_cast<uintptr_t>(base + rva));
  }

  uint32_t base = 0, preferredBase = 0, size = 0, entryPoint = 0;
  uint32_t exportRva = 0;
  uint32_t tlsStart = 0, tlsEnd = 0, tlsZeroFill = 0, tlsIndex = 0;
  std::vector<uint32_t> tlsCallbacks;
};

}  // namespace pehost
