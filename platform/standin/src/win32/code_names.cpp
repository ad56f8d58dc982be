/*
 * Turns a code address into a readable name. CodeName asks the dynamic loader which loaded object
 * covers the address, maps that object's file read-only and searches its symbol table for the
 * address less the load bias. When a step fails or no symbol matches, the address in hex is the
 * answer, as it is under Emscripten. Nothing is kept between calls, so each one opens and maps the
 * file anew.
 */
#include "code_names.h"

#include <cstdint>
#include <cstdio>

#if !defined(__EMSCRIPTEN__)
#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#endif

namespace standin {

namespace {

std::string Hex(const void* address) {
  // Room for "0x", two digits per byte and the NUL: 19 characters with 8-byte pointers. A null
  // address prints as "0", since # adds no prefix to zero.
  char text[2 + 2 * sizeof(void*) + 1];
  std::snprintf(text, sizeof text, "%#zx", reinterpret_cast<size_t>(address));
  return text;
}

#if !defined(__EMSCRIPTEN__)

// The loaded object that holds `address`: its file and load bias.
struct Holder {
  uintptr_t address = 0;
  std::string file;
  uintptr_t bias = 0;
  bool found = false;
};

int FindHolder(dl_phdr_info* info, size_t, void* data) {
  auto* holder = static_cast<Holder*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD && holder->address >= start &&
        holder->address < start + segment.p_memsz) {
      // The loader gives the main program an empty name, so its file is reached through /proc.
      holder->file = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "/proc/self/exe";
      // Symbol values leave out the bias: with a bias of 0x5000, address 0x5123 is looked up as
      // 0x123.
      holder->bias = info->dlpi_addr;
      holder->found = true;
      // A non-zero result ends dl_iterate_phdr's walk.
      return 1;
    }
  }
  return 0;
}

// The function symbol of the file's own table (.symtab, which keeps the
// local ones that the dynamic table leaves out) covering `value`.
std::string SymbolAt(const unsigned char* file, size_t size, uintptr_t value) {
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(file);
  if (size < sizeof *header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_shoff == 0 || header->e_shoff + header->e_shnum * sizeof(ElfW(Shdr)) > size)
    return {};
  const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(file + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    const ElfW(Shdr)& table = sections[i];
    // A symbol table's sh_link is the index of the section holding its names.
    if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum) continue;
    const ElfW(Shdr)& names = sections[table.sh_link];
    if (table.sh_offset + table.sh_size > size || names.sh_offset + names.sh_size > size) continue;
    const auto* symbols = reinterpret_cast<const ElfW(Sym)*>(file + table.sh_offset);
    for (size_t s = 0; s < table.sh_size / sizeof(ElfW(Sym)); ++s) {
      const ElfW(Sym)& symbol = symbols[s];
      if (ELF32_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_name >= names.sh_size) continue;
      // A symbol of size 0 counts as one byte, so it matches its exact address only.
      if (value < symbol.st_value || value >= symbol.st_value + std::max<size_t>(symbol.st_size, 1))
        continue;
      const char* name = reinterpret_cast<const char*>(file + names.sh_offset + symbol.st_name);
      int status = 0;
      // Fails for names that are not mangled, such as C functions; those are returned as they
      // stand.
      char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
      std::string result = status == 0 && readable ? readable : name;
      std::free(readable);
      return result;
    }
  }
  return {};
}

#endif

}  // namespace

std::string CodeName(const void* address) {
#if !defined(__EMSCRIPTEN__)
  Holder holder;
  holder.address = reinterpret_cast<uintptr_t>(address);
  dl_iterate_phdr(FindHolder, &holder);
  if (holder.found) {
    const int fd = open(holder.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat status {};
      const size_t size = fstat(fd, &status) == 0 ? static_cast<size_t>(status.st_size) : 0;
      // An fstat failure leaves size at 0 and takes the same way out as an empty file, which mmap
      // would refuse.
      void* file = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
      close(fd);  // the mapping outlives the descriptor
      if (file != MAP_FAILED) {
        // The result is a copy, so it survives the munmap below.
        const std::string name =
            SymbolAt(static_cast<const unsigned char*>(file), size, holder.address - holder.bias);
        munmap(file, size);
        if (!name.empty()) return name;
      }
    }
  }
#endif
  return Hex(address);
}

}  // namespace standin
