// Zip archives as HUD packages use them, whole in memory: written with
// entries in the order given, one time stamp and no extra fields, so the
// same files give the same bytes; read with every entry's name and size
// checked before a single byte is unpacked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
  std::string name;  // '/' between folders, relative, as the archive holds it
  std::vector<uint8_t> bytes;
};

// Entries are deflated where that makes them smaller and stored otherwise,
// all stamped 2000-01-01 00:00.
std::vector<uint8_t> WriteZip(const std::vector<ZipEntry>& entries);

struct ZipLimits {
  size_t entries = 1000;
  uint64_t unpackedBytes = uint64_t{64} << 20;
};

// The files of `archive` (folder entries left out), or false with one line
// naming what is wrong and, where one is at fault, the entry: a name that
// leaves its folder ("..", an absolute path, a drive), one Windows refuses
// (a device name such as "CON", a character such as ':' or '*', a part
// ending in a dot or a space), the same name twice in any case, more
// entries or more unpacked bytes than `limits` allow, or an entry that is
// encrypted, damaged or packed some other way than stored or deflated.
bool ReadZip(const std::vector<uint8_t>& archive, std::vector<ZipEntry>& entries,
             std::string& error, const ZipLimits& limits = {});

// Why `name` cannot be unpacked below a folder on Windows; empty when it
// can. Shared by the reading and by whoever makes names for an archive.
std::string UnsafeEntryName(const std::string& name);

uint32_t Crc32(const std::vector<uint8_t>& bytes);
