/*
 * Packs files into a zip archive held in memory and unpacks one again. WriteZip appends headers
 * and data to one buffer while it builds the central directory in a second, then joins them and
 * closes with the end record. ReadZip goes the other way: it finds the end record, walks the
 * directory into a plan, and unpacks from that plan once the whole directory has passed its
 * checks. Names are judged there by UnsafeEntryName, whereas WriteZip writes them as given.
 */
#include "zip_archive.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "deflate.h"
#include "inflate.h"

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
// Fixed parts of the three records, signature included but without the name, extra field or
// comment that may follow.
constexpr size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22;
// 2000-01-01 00:00:00 in the MS-DOS form the format keeps.
constexpr uint16_t kDosTime = 0;
// Years since 1980 sit from bit 9 up, the month in bits 5 to 8 and the day in bits 0 to 4: 20 << 9
// | 1 << 5 | 1 is 0x2821.
constexpr uint16_t kDosDate = (2000 - 1980) << 9 | 1 << 5 | 1;
constexpr uint16_t kVersion = 20;  // deflate, folders

// Low byte first, as zip stores its numbers; bits above the sixteenth are dropped, which Put32
// relies on for its upper half.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Does no bounds check: the caller must know that at + 1 lies inside `in`, or at + 3 for Get32.
uint32_t Get16(const std::vector<uint8_t>& in, size_t at) {
  return uint32_t{in[at]} | uint32_t{in[at + 1]} << 8;
}
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  return Get16(in, at) | Get16(in, at + 2) << 16;
}

std::string Upper(std::string text) {
  // The cast to unsigned char matters, since std::toupper is undefined for negative values other
  // than EOF and char may be signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// One part of a name between slashes, as Windows would refuse it.
std::string UnsafePart(const std::string& part) {
  // Comes first because part.back() below needs at least one character. A doubled slash, as in
  // "a//b", ends up here.
  if (part.empty()) return "an empty folder name";
  if (part == "." || part == "..") return "'" + part + "' leaves its folder";
  for (unsigned char c : part) {
    if (c < 32) return "a control character";
    if (std::string_view("<>:\"|?*\\").find(static_cast<char>(c)) != std::string_view::npos)
      return std::string("'") + static_cast<char>(c) + "', which Windows does not allow in names";
  }
  if (part.back() == '.' || part.back() == ' ')
    return "a name ending in a dot or a space, which Windows cuts off";
  // Device names stay devices whatever extension follows them.
  const std::string stem = Upper(part.substr(0, part.find('.')));
  static const std::set<std::string> devices = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  // The stem ends at the first dot, so "nul.tar.gz" is looked up as "NUL" and refused, while
  // "console.txt" passes.
  if (devices.count(stem)) return "'" + stem + "', a name Windows keeps for a device";
  return "";
}

// A name as a message quotes it, on one line whatever it holds.
std::string Quoted(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "'";
  for (unsigned char c : name) {
    if (c < 32 || c == 127)
      quoted += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else
      quoted += static_cast<char>(c);
  }
  return quoted + "'";
}

}  // namespace

// The reflected CRC-32 that zip uses, one table lookup per byte. Empty input gives 0, as the
// starting value and the final inversion cancel out.
uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  // Built on the first call and kept; entry i is the result of shifting byte i through eight
  // single-bit steps.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string UnsafeEntryName(const std::string& name) {
  if (name.empty()) return "an empty name";
  if (name.front() == '/' || name.front() == '\\') return "an absolute path";
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
    return "a drive letter";
  if (name.find('\\') != std::string::npos) return "a backslash; zip names part folders with '/'";
  size_t start = 0;
  // For "a/b/" the parts are "a", "b" and an empty rest at start 4, which is accepted as the
  // folder's closing slash. An empty part with a slash after it goes on to UnsafePart and fails.
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string part = name.substr(start, slash - start);
    // A folder entry ends with its slash.
    if (slash == std::string::npos && part.empty() && start > 0) return "";
    if (std::string why = UnsafePart(part); !why.empty()) return why;
    if (slash == std::string::npos) return "";
    start = slash + 1;
  }
}

std::vector<uint8_t> WriteZip(const std::vector<ZipEntry>& entries) {
  std::vector<uint8_t> out, directory;
  for (const ZipEntry& entry : entries) {
    const uint32_t crc = Crc32(entry.bytes);
    std::vector<uint8_t> packed = Deflate(entry.bytes);
    // A tie counts as stored, so an empty file is never marked as deflated.
    const bool deflated = packed.size() < entry.bytes.size();
    const std::vector<uint8_t>& data = deflated ? packed : entry.bytes;
    const uint32_t offset = static_cast<uint32_t>(out.size());
    // The 26 bytes that both headers share, in the same order. With the signature they make the
    // local header's 30; the directory's adds 2 before them and 14 after, giving 46. A field added
    // here shifts the offsets ReadZip uses.
    auto common = [&](std::vector<uint8_t>& to) {
      Put16(to, kVersion);
      Put16(to, 0);  // no flags
      Put16(to, deflated ? 8 : 0);
      Put16(to, kDosTime);
      Put16(to, kDosDate);
      Put32(to, crc);
      Put32(to, static_cast<uint32_t>(data.size()));
      Put32(to, static_cast<uint32_t>(entry.bytes.size()));
      Put16(to, static_cast<uint32_t>(entry.name.size()));
      Put16(to, 0);  // no extra field
    };
    Put32(out, kLocalHeader);
    common(out);
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    out.insert(out.end(), data.begin(), data.end());

    Put32(directory, kCentralHeader);
    Put16(directory, kVersion);  // made by: MS-DOS attributes
    common(directory);
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    // Where this entry's local header starts, taken before anything of the entry was appended.
    Put32(directory, offset);
    directory.insert(directory.end(), entry.name.begin(), entry.name.end());
  }
  const uint32_t directoryAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  Put32(out, kEndOfDirectory);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, directoryAt);
  Put16(out, 0);
  return out;
}

bool ReadZip(const std::vector<uint8_t>& archive, std::vector<ZipEntry>& entries,
             std::string& error, const ZipLimits& limits) {
  entries.clear();
  // Clearing the entries here means a failure halfway through unpacking hands back no partial
  // result.
  auto fail = [&](const std::string& why) {
    error = why;
    entries.clear();
    return false;
  };
  // The end record, found from the end past a comment of up to 64 KiB.
  if (archive.size() < kEndSize) return fail("not a zip archive: too short");
  size_t end = archive.size() - kEndSize;
  const size_t lowest = end > 0xFFFF ? end - 0xFFFF : 0;
  // The signature could also occur inside the comment, so the comment length at offset 20 must
  // also reach exactly to the archive's last byte. Starting 22 bytes before the end keeps these
  // reads in bounds.
  while (Get32(archive, end) != kEndOfDirectory ||
         end + kEndSize + Get16(archive, end + 20) != archive.size()) {
    if (end == lowest) return fail("not a zip archive: no end of its directory");
    --end;
  }
  const uint32_t count = Get16(archive, end + 10);
  const uint64_t directorySize = Get32(archive, end + 12);
  const uint64_t directoryAt = Get32(archive, end + 16);
  if (Get16(archive, end + 4) != 0 || Get16(archive, end + 6) != 0 ||
      Get16(archive, end + 8) != count)
    return fail("the archive is split over several disks");
  if (count == 0xFFFF || directoryAt == 0xFFFFFFFF)
    return fail("the archive is in the 64-bit form, which no HUD package needs");
  if (count > limits.entries)
    return fail("the archive holds " + std::to_string(count) + " entries, more than " +
                std::to_string(limits.entries));
  // Both values are 64-bit, so the sum of two 32-bit fields cannot wrap round and slip under the
  // limit.
  if (directoryAt + directorySize > end) return fail("the archive's directory is damaged");

  struct Planned {
    std::string name;
    uint32_t method, crc;
    uint64_t packed, size, at;
  };
  std::vector<Planned> planned;
  std::set<std::string> seen;
  uint64_t total = 0;
  size_t at = directoryAt;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + kCentralSize > end || Get32(archive, at) != kCentralHeader)
      return fail("the archive's directory is damaged");
    const uint32_t flags = Get16(archive, at + 8);
    const uint32_t method = Get16(archive, at + 10);
    const uint32_t crc = Get32(archive, at + 16);
    const uint64_t packed = Get32(archive, at + 20);
    const uint64_t size = Get32(archive, at + 24);
    const size_t nameLength = Get16(archive, at + 28);
    const size_t extra = Get16(archive, at + 30) + Get16(archive, at + 32);
    const uint64_t local = Get32(archive, at + 42);
    // Must hold before the name is copied out, as its length comes from the archive.
    if (at + kCentralSize + nameLength + extra > end)
      return fail("the archive's directory is damaged");
    const std::string name(
        archive.begin() + static_cast<ptrdiff_t>(at + kCentralSize),
        archive.begin() + static_cast<ptrdiff_t>(at + kCentralSize + nameLength));
    at += kCentralSize + nameLength + extra;
    const std::string shown = Quoted(name);
    if (std::string why = UnsafeEntryName(name); !why.empty())
      return fail("entry " + shown + ": " + why);
    // Compared in upper case, so "Hud.txt" and "hud.TXT" collide. Folder entries are included, as
    // they are skipped further down.
    if (!seen.insert(Upper(name)).second)
      return fail("entry " + shown + ": the same name twice, which one folder cannot hold");
    if (flags & 1) return fail("entry " + shown + ": encrypted");
    if (method != 0 && method != 8)
      return fail("entry " + shown + ": packed with method " + std::to_string(method) +
                  ", neither stored nor deflated");
    if (packed == 0xFFFFFFFF || size == 0xFFFFFFFF)
      return fail("entry " + shown + ": in the 64-bit form, which no HUD package needs");
    // Counts the claimed sizes before anything is unpacked. The claim binds later: Inflate fails
    // unless it yields exactly that size, and a stored entry must have equal packed and unpacked
    // sizes.
    total += size;
    if (total > limits.unpackedBytes)
      return fail("entry " + shown + ": unpacked, the archive would exceed " +
                  std::to_string(limits.unpackedBytes >> 20) + " MB");
    // back() is valid because UnsafeEntryName has already refused an empty name.
    if (name.back() == '/') {
      if (size != 0) return fail("entry " + shown + ": a folder with content");
      continue;
    }
    planned.push_back({name, method, crc, packed, size, local});
  }

  for (const Planned& p : planned) {
    const std::string shown = Quoted(p.name);
    if (p.at + kLocalSize > end || Get32(archive, p.at) != kLocalHeader)
      return fail("entry " + shown + ": damaged");
    // The name and extra lengths are read from the local header, as its extra field may differ
    // from the directory's. For a first entry "a.txt" without extra field, data starts at 30 + 5 =
    // 35.
    const size_t data = p.at + kLocalSize + Get16(archive, p.at + 26) + Get16(archive, p.at + 28);
    if (data + p.packed > end || (p.method == 0 && p.packed != p.size))
      return fail("entry " + shown + ": damaged");
    // A view into the archive, not a copy; the check above keeps it before the end record.
    const std::span<const uint8_t> stored(archive.data() + data, p.packed);
    ZipEntry entry{p.name, {}};
    if (p.method == 0) {
      entry.bytes.assign(stored.begin(), stored.end());
    } else if (!Inflate(stored, p.size, entry.bytes)) {
      return fail("entry " + shown + ": damaged");
    }
    // Runs on the unpacked bytes, so it covers stored and deflated entries alike.
    if (Crc32(entry.bytes) != p.crc) return fail("entry " + shown + ": damaged");
    entries.push_back(std::move(entry));
  }
  return true;
}
