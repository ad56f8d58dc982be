// GetFileAttributesExA over the simulated game's files: what it reports of
// files and folders by their Windows names, the times in FILETIME's units,
// and a save seen in the time or the size, on the disk and held in memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "standin/control.h"
#include "system.h"

namespace {

namespace fs = std::filesystem;

// 2020-01-02 03:04:05.6789123 UTC, as the disk and as FILETIME count it.
constexpr timespec kWritten = {1577934245, 678912300};
// 11644473600 is the number of seconds from 1601, where FILETIME starts, to 1970, where timespec
// starts. One step is 100 ns, so a second is 10000000 steps and 678912300 ns becomes 6789123 with
// nothing lost to rounding.
constexpr uint64_t kWrittenSteps = (1577934245ull + 11644473600ull) * 10000000ull + 6789123ull;

uint64_t Steps(const FILETIME& time) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // The shift binds tighter than the OR.
  return uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
}

class FileTimes : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dw-file-times-XXXXXX").string();
    // mkdtemp fills in the X's inside the string itself, so the name is copied to folder only
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    standin::SetGameFolder(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Takes forward slashes and creates missing parent folders. An existing file is replaced. The
  // unnamed stream closes at the end of its statement, so the content is on disk before a caller
  // sets the file's time.
  std::string Put(const std::string& relative, const std::string& content) {
    const fs::path file = fs::path(folder) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }
  static void SetWritten(const std::string& path, timespec written) {
    const timespec times[2] = {written, written};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  std::string folder;
};

TEST_F(FileTimes, AFileOrFolderIsReportedByItsWindowsName) {
  SetWritten(Put("scripts/Dashwright.ini", std::string(300, 'x')), kWritten);
  Put("scripts/Gauges/hud.ini", "[BACKGROUND]\n");
  const std::string locked = Put("scripts/Gauges/locked.ini", "ro");
  // Without any write bit the file should be reported as read-only. TearDown can still delete it,
  // because that depends on the folder's permissions.
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  struct Case {
    const char* name;
    BOOL found;
    DWORD attributes;  // or the error when not found
    uint64_t size;
  };
  // Names match whatever their case, and the full path under C:\Games\Racer leads to the same file
  // as the relative one. A missing file in an existing folder gives a different error from a
  // missing folder or a path outside the game.
  const Case cases[] = {
      {"scripts\\Dashwright.ini", TRUE, FILE_ATTRIBUTE_NORMAL, 300},
      {"C:\\Games\\Racer\\Scripts\\DASHWRIGHT.INI", TRUE, FILE_ATTRIBUTE_NORMAL, 300},
      {"scripts\\Gauges\\hud.ini", TRUE, FILE_ATTRIBUTE_NORMAL, 13},
      {"scripts\\Gauges\\locked.ini", TRUE, FILE_ATTRIBUTE_READONLY, 2},
      {"scripts\\Gauges", TRUE, FILE_ATTRIBUTE_DIRECTORY, 0},
      {"scripts\\Gauges\\needle.png", FALSE, ERROR_FILE_NOT_FOUND, 0},
      {"scripts\\Missing\\hud.ini", FALSE, ERROR_PATH_NOT_FOUND, 0},
      {"D:\\Elsewhere\\hud.ini", FALSE, ERROR_PATH_NOT_FOUND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Reset for each row, so an error left by the previous row can't pass for this one's.
    SetLastError(ERROR_SUCCESS);
    ASSERT_EQ(GetFileAttributesExA(c.name, GetFileExInfoStandard, &data), c.found);
    if (!c.found) {
      EXPECT_EQ(GetLastError(), c.attributes);
      continue;
    }
    EXPECT_EQ(data.dwFileAttributes, c.attributes);
    EXPECT_EQ(uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow, c.size);
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExA("scripts\\Dashwright.ini", GetFileExInfoStandard, &data));
  EXPECT_EQ(Steps(data.ftLastWriteTime), kWrittenSteps);
  // SetWritten gives both times the same value, so one constant serves for both.
  EXPECT_EQ(Steps(data.ftLastAccessTime), kWrittenSteps);

  EXPECT_FALSE(GetFileAttributesExA("scripts\\Dashwright.ini", GetFileExMaxInfoLevel, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetFileAttributesExA("scripts\\Dashwright.ini", GetFileExInfoStandard, nullptr));
}

// A save shows in the last-write time, in the size, or in both; a file read
// again without a save looks the same.
TEST_F(FileTimes, ASaveIsSeenOnTheDiskAndInMemory) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "held in memory" : "on the disk");
    const std::string path = folder + (held ? "/held" : "/disk") + "/hud.ini";
    const std::string name = held ? "held\\hud.ini" : "disk\\hud.ini";
    if (held) standin::HoldFolderInMemory(folder + "/held");
    auto save = [&](const std::string& content, timespec written) {
      // The written time applies only on the disk; HoldFile receives none, so the in-memory pass
      // can expect a later time but no exact difference.
      if (held) {
        ASSERT_TRUE(standin::HoldFile(path, content));
      } else {
        Put("disk/hud.ini", content);
        // Must follow Put, since writing the content moves the file's time to the present.
        SetWritten(path, written);
      }
    };
    // Returns time and size as one pair, so comparing two looks checks both at once.
    auto look = [&] {
      WIN32_FILE_ATTRIBUTE_DATA data{};
      EXPECT_TRUE(GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data));
      return std::make_pair(Steps(data.ftLastWriteTime),
                            uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow);
    };
    save("[BACKGROUND]\nSize=540\n", kWritten);
    const auto first = look();
    // 13 bytes for the section line and 9 for "Size=540", each with its newline.
    EXPECT_EQ(first.second, 22u);
    EXPECT_EQ(look(), first);
    // The same length written a second later.
    save("[BACKGROUND]\nSize=541\n", {kWritten.tv_sec + 1, kWritten.tv_nsec});
    const auto second = look();
    EXPECT_GT(second.first, first.first);
    EXPECT_EQ(second.second, first.second);
    if (!held) {
      // One second is 10000000 steps of 100 ns.
      EXPECT_EQ(second.first - first.first, 10000000u);
    }
    // Another length written at the same moment.
    save("[BACKGROUND]\nSize=5400\n", {kWritten.tv_sec + 1, kWritten.tv_nsec});
    const auto third = look();
    // On the disk the time equals the second save's, so the extra digit, 23 bytes against 22, is
    // the only sign of this save.
    EXPECT_EQ(third.second, 23u);
    EXPECT_EQ(look(), third);
  }
}

}  // namespace
