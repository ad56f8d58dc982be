// Zip archives written and read in memory: what is written reads back, as
// another program's archives do; the bytes are the same every time; and an
// archive that would unpack outside its folder, into a name Windows
// refuses, or into more than the limits allow is refused with one line
// naming the entry, before anything is unpacked.
#include "zip_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "deflate.h"
#include "inflate.h"

namespace {

const std::string kFixtures = std::string(DW_TEST_FIXTURES) + "/zip/";

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows of a digit strip: runs of clear texels and repeats at many
// distances, as a texture's are. The fixture archive holds the same.
std::vector<uint8_t> Strip() {
  std::vector<uint8_t> bytes;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 512; ++x)
      bytes.push_back((x / 40 + y / 20) % 3 ? static_cast<uint8_t>((x * 7 + y * 3) % 251) : 0);
  return bytes;
}

std::vector<uint8_t> Noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Where the central directory's first entry starts.
size_t DirectoryAt(const std::vector<uint8_t>& archive) {
  return Get32(archive, archive.size() - 22 + 16);
}

TEST(Zip, WhatIsWrittenReadsBackAsItWas) {
  std::vector<uint8_t> long_run(70000, 'x');
  long_run[33000] = 'y';  // a match at the window's far end
  const std::vector<ZipEntry> entries = {
      {"scripts/Gauges/README.txt", Bytes("Gauges\r\nby Rowan\r\n")},
      {"scripts/Gauges/empty.txt", {}},
      {"scripts/Gauges/hud.ini", FileBytes(kFixtures + "hud.ini")},
      {"scripts/Gauges/noise.dds", Noise(5000, 3)},
      {"scripts/Gauges/run.dds", long_run},
      {"scripts/Gauges/strip.dds", Strip()},
      {"scripts/Gauges/sub/one.png", Bytes("a")},
  };
  const std::vector<uint8_t> archive = WriteZip(entries);
  std::vector<ZipEntry> read;
  std::string error;
  ASSERT_TRUE(ReadZip(archive, read, error)) << error;
  ASSERT_EQ(read.size(), entries.size());
  size_t total = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(read[i].name, entries[i].name);
    EXPECT_EQ(read[i].bytes, entries[i].bytes) << entries[i].name;
    total += entries[i].bytes.size();
  }
  // Repeats shrink; the noise is stored as it is, no larger.
  EXPECT_LT(archive.size(), total / 10);
  EXPECT_EQ(WriteZip(entries), archive);
  // Noise does not shrink: stored, it costs only the headers' bytes.
  const std::vector<uint8_t> noise = Noise(5000, 3);
  EXPECT_EQ(WriteZip({{"n.dds", noise}}).size(), noise.size() + 30 + 46 + 22 + 2 * 5);
}

TEST(Zip, DeflateAndInflateAgreeOnEveryKindOfInput) {
  const std::vector<std::vector<uint8_t>> inputs = {{},
                                                    Bytes("a"),
                                                    Bytes("abcabcabcabcabcabcabc"),
                                                    Strip(),
                                                    Noise(40000, 9),
                                                    std::vector<uint8_t>(258 * 3 + 1, 0),
                                                    std::vector<uint8_t>(100000, 0xFF)};
  for (const std::vector<uint8_t>& input : inputs) {
    SCOPED_TRACE(input.size());
    const std::vector<uint8_t> packed = Deflate(input);
    std::vector<uint8_t> unpacked;
    ASSERT_TRUE(Inflate(packed, input.size(), unpacked));
    EXPECT_EQ(unpacked, input);
    // One byte fewer than the stream gives is refused, not cut short.
    if (!input.empty()) EXPECT_FALSE(Inflate(packed, input.size() - 1, unpacked));
  }
}

// Made by Info-ZIP's zip -9: dynamic Huffman blocks, extra fields.
TEST(Zip, ReadsAnArchiveAnotherProgramMade) {
  std::vector<ZipEntry> read;
  std::string error;
  ASSERT_TRUE(ReadZip(FileBytes(kFixtures + "infozip.zip"), read, error)) << error;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "hud.ini");
  EXPECT_EQ(read[0].bytes, FileBytes(kFixtures + "hud.ini"));
  EXPECT_EQ(read[1].name, "strip.raw");
  EXPECT_EQ(read[1].bytes, Strip());
}

struct BadArchive {
  const char* what;
  std::vector<ZipEntry> entries;
  std::string error;
};

TEST(Zip, RefusesNamesThatLeaveTheFolderOrThatWindowsRefuses) {
  const std::vector<uint8_t> png = Bytes("\x89PNG");
  const BadArchive cases[] = {
      {"a parent folder",
       {{"../scripts/Dashwright.ini", png}},
       "entry '../scripts/Dashwright.ini': '..' leaves its folder"},
      {"a parent folder further in",
       {{"scripts/Gauges/../../../evil.dll", png}},
       "entry 'scripts/Gauges/../../../evil.dll': '..' leaves its folder"},
      {"an absolute path", {{"/etc/profile", png}}, "entry '/etc/profile': an absolute path"},
      {"a drive",
       {{"C:/Windows/system32/d3d9.dll", png}},
       "entry 'C:/Windows/system32/d3d9.dll': a drive letter"},
      {"backslashes",
       {{"scripts\\Gauges\\hud.ini", png}},
       "entry 'scripts\\Gauges\\hud.ini': a backslash; zip names part folders with '/'"},
      {"a device name",
       {{"scripts/Gauges/con.png", png}},
       "entry 'scripts/Gauges/con.png': 'CON', a name Windows keeps for a device"},
      {"a device name as a folder",
       {{"scripts/LPT1/hud.ini", png}},
       "entry 'scripts/LPT1/hud.ini': 'LPT1', a name Windows keeps for a device"},
      {"a colon",
       {{"scripts/Gauges/dial:2.png", png}},
       "entry 'scripts/Gauges/dial:2.png': ':', which Windows does not allow in names"},
      {"an asterisk",
       {{"scripts/Gauges/*.png", png}},
       "entry 'scripts/Gauges/*.png': '*', which Windows does not allow in names"},
      {"a trailing dot",
       {{"scripts/Gauges./hud.ini", png}},
       "entry 'scripts/Gauges./hud.ini': a name ending in a dot or a space, which Windows cuts "
       "off"},
      {"a control character",
       {{"scripts/Gauges/a\tb.png", png}},
       "entry 'scripts/Gauges/a\\x09b.png': a control character"},
      {"an empty folder name",
       {{"scripts//hud.ini", png}},
       "entry 'scripts//hud.ini': an empty folder name"},
      {"one name twice in two cases",
       {{"scripts/Gauges/digits.png", png}, {"scripts/gauges/DIGITS.PNG", png}},
       "entry 'scripts/gauges/DIGITS.PNG': the same name twice, which one folder cannot hold"},
  };
  for (const BadArchive& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ZipEntry> read;
    std::string error;
    EXPECT_FALSE(ReadZip(WriteZip(c.entries), read, error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(read.empty());
  }
}

TEST(Zip, RefusesMoreThanTheLimitsAllow) {
  std::vector<ZipEntry> many;
  for (int i = 0; i < 1001; ++i) many.push_back({"scripts/Big/" + std::to_string(i) + ".png", {}});
  std::vector<ZipEntry> read;
  std::string error;
  EXPECT_FALSE(ReadZip(WriteZip(many), read, error));
  EXPECT_EQ(error, "the archive holds 1001 entries, more than 1000");
  many.pop_back();
  EXPECT_TRUE(ReadZip(WriteZip(many), read, error)) << error;

  // Sizes as the directory gives them are added up before anything is
  // unpacked: entries that say 40 MB and 30 MB are refused on the second,
  // whatever their data would give.
  const std::vector<ZipEntry> large = {{"scripts/Big/a.dds", Bytes("aaaa")},
                                       {"scripts/Big/b.dds", Bytes("bbbb")}};
  std::vector<uint8_t> archive = WriteZip(large);
  const size_t first = DirectoryAt(archive), second = first + 46 + large[0].name.size();
  Set32(archive, first + 24, 40 << 20);
  Set32(archive, second + 24, 25 << 20);
  EXPECT_FALSE(ReadZip(archive, read, error));
  EXPECT_EQ(error, "entry 'scripts/Big/b.dds': unpacked, the archive would exceed 64 MB");
  // Exactly 64 MB passes the count, and fails only on the data.
  Set32(archive, first + 24, 40 << 20);
  Set32(archive, second + 24, (64 << 20) - (40 << 20));
  EXPECT_FALSE(ReadZip(archive, read, error));
  EXPECT_EQ(error, "entry 'scripts/Big/a.dds': damaged");
}

TEST(Zip, RefusesDamagedAndForeignArchives) {
  const std::vector<ZipEntry> entries = {
      {"scripts/Gauges/hud.ini", FileBytes(kFixtures + "hud.ini")},
      {"scripts/Gauges/strip.dds", Strip()}};
  const std::vector<uint8_t> good = WriteZip(entries);
  const size_t directory = DirectoryAt(good);
  const size_t second = directory + 46 + entries[0].name.size();
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    std::string error;
  } cases[] = {
      {"a byte of the data changed", [](std::vector<uint8_t>& b) { b[60] ^= 0x10; },
       "entry 'scripts/Gauges/hud.ini': damaged"},
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); },
       "not a zip archive: no end of its directory"},
      {"too short for any archive", [](std::vector<uint8_t>& b) { b.resize(10); },
       "not a zip archive: too short"},
      {"encrypted", [&](std::vector<uint8_t>& b) { b[second + 8] |= 1; },
       "entry 'scripts/Gauges/strip.dds': encrypted"},
      {"packed another way", [&](std::vector<uint8_t>& b) { b[second + 10] = 12; },
       "entry 'scripts/Gauges/strip.dds': packed with method 12, neither stored nor deflated"},
      // The directory says less than the data unpacks to: unpacking stops
      // at what it says.
      {"a size that lies", [&](std::vector<uint8_t>& b) { Set32(b, second + 24, 1000); },
       "entry 'scripts/Gauges/strip.dds': damaged"},
      {"a directory beyond the end",
       [&](std::vector<uint8_t>& b) {
         Set32(b, b.size() - 22 + 16, static_cast<uint32_t>(b.size()));
       },
       "the archive's directory is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> spoilt = good;
    c.spoil(spoilt);
    std::vector<ZipEntry> read;
    std::string error;
    EXPECT_FALSE(ReadZip(spoilt, read, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
