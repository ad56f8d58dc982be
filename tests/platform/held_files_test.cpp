// The game's files through the Win32 and D3DX file functions, on the disk
// and held in memory: one table of names, the same answers from both, and
// never an answer Windows would not give.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "standin/control.h"
#include "support/image_files.h"
#include "system.h"

namespace {

namespace fs = std::filesystem;

enum class Store { kDisk, kMemory };

constexpr char kExe[] = "C:\\Games\\Racer\\Racer.exe";
// "C:\Games\Racer\scripts\" and a name of this length make MAX_PATH - 1
// characters, the longest name the ANSI file functions take.
constexpr size_t kLongestName = MAX_PATH - 1 - sizeof("C:\\Games\\Racer\\scripts\\") + 1;

const std::string kSettings = "[GENERAL]\r\nScale=1.25\r\nHUDpath=Dashwright\\\r\n";
const std::string kHud = "[TACHOMETER_GAUGE]\nEnabled=1\nSize=256\n";

class HeldFiles : public testing::TestWithParam<Store> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dw-held-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    if (GetParam() == Store::kMemory) standin::HoldFolderInMemory(folder);
    standin::SetGameFolder(folder, kExe);
    Put("Scripts/Dashwright.ini", kSettings);
    Put("Scripts/Dashwright/hud.ini", kHud);
    Put("CARS/Drifter/Dashwright/hud.ini", "");
    Put("Scripts/hud?.ini", "a name Windows cannot hold");
    Put("Scripts/" + std::string(kLongestName, 'n'), "longest");
    Put("Scripts/" + std::string(kLongestName + 1, 'n'), "too long");
    auto png = imagefiles::PngBytes(imagefiles::Filled(8, 4, 0xFF20A040));
    Put("Scripts/Dashwright/needle.png", std::string(png.begin(), png.end()));
  }
  void TearDown() override { fs::remove_all(folder); }

  void Put(const std::string& relative, const std::string& content) {
    std::string path = folder + "/" + relative;
    if (GetParam() == Store::kMemory) {
      ASSERT_TRUE(standin::HoldFile(path, content)) << relative;
      return;
    }
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(imagefiles::WriteFile(path, std::vector<uint8_t>(content.begin(), content.end())));
  }

  // The whole file through a handle, read `chunk` bytes at a time; none when
  // it cannot be opened.
  static std::optional<std::string> Read(const std::string& name, DWORD chunk = 4096) {
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    DWORD high = 7;
    DWORD size = GetFileSize(file, &high);
    std::string text;
    std::vector<char> buffer(chunk);
    // A read that never comes to the end would loop for ever.
    for (DWORD reads = 0;; ++reads) {
      if (reads > size / chunk + 1) {
        ADD_FAILURE() << "ReadFile never reports the end of " << name;
        break;
      }
      DWORD read = 99;
      EXPECT_TRUE(ReadFile(file, buffer.data(), chunk, &read, nullptr));
      EXPECT_LE(read, chunk);
      if (read == 0) break;
      text.append(buffer.data(), read);
    }
    EXPECT_EQ(size, text.size()) << name;
    EXPECT_EQ(high, 0u) << name;
    EXPECT_TRUE(CloseHandle(file));
    return text;
  }

  std::string folder;
};

TEST_P(HeldFiles, NamesOpenAsOnWindows) {
  const std::string longest = "scripts\\" + std::string(kLongestName, 'n');
  const std::string tooLong = "scripts\\" + std::string(kLongestName + 1, 'n');
  const struct {
    std::string name;
    std::optional<std::string> content;
  } cases[] = {
      {"C:\\Games\\Racer\\Scripts\\Dashwright.ini", kSettings},
      {"c:\\GAMES\\racer\\scripts\\DASHWRIGHT.INI", kSettings},
      {"scripts\\dashwright\\HUD.ini", kHud},
      {"scripts/Dashwright\\hud.ini", kHud},
      {"CARS\\Drifter\\Dashwright\\..\\..\\..\\scripts\\.\\Dashwright.ini", kSettings},
      {"CARS\\drifter\\dashwright\\hud.ini", ""},
      {longest, "longest"},
      // Missing, a folder, a file taken for a folder, outside the game.
      {"scripts\\Dashwright\\hud2.ini", std::nullopt},
      {"CARS\\Tuner\\Dashwright\\hud.ini", std::nullopt},
      {"scripts\\Dashwright", std::nullopt},
      {"scripts\\Dashwright\\", std::nullopt},
      {"scripts\\Dashwright.ini\\hud.ini", std::nullopt},
      {"D:\\Games\\Racer\\scripts\\Dashwright.ini", std::nullopt},
      // Names Windows refuses even where such a file exists here.
      {"scripts\\hud?.ini", std::nullopt},
      {"scripts\\hud*.ini", std::nullopt},
      {"scripts\\Dashwright.ini:stream", std::nullopt},
      {"scripts\\Dash\twright.ini", std::nullopt},
      {tooLong, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.name), c.content) << c.name;
}

TEST_P(HeldFiles, ReadsInPiecesToTheEnd) {
  for (DWORD chunk : {1u, 5u, 17u, 64u * 1024u})
    EXPECT_EQ(Read("scripts\\Dashwright.ini", chunk), kSettings) << chunk;

  HANDLE file = CreateFileA("scripts\\Dashwright\\hud.ini", GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buffer[64];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer, 10, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), kHud.substr(0, 10));
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), kHud.substr(10));
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(CloseHandle(file));

  // Only existing files, only for reading.
  EXPECT_EQ(CreateFileA("scripts\\Dashwright.ini", GENERIC_READ | 0x40000000, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA("scripts\\Dashwright.ini", GENERIC_READ, 0, nullptr, 4, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 1, &read, nullptr));
  EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
}

TEST_P(HeldFiles, TexturesLoadFromTheSameFiles) {
  const struct {
    const char* name;
    HRESULT result;
  } cases[] = {
      {"scripts\\Dashwright\\needle.png", D3D_OK},
      {"C:\\Games\\Racer\\SCRIPTS\\dashwright\\NEEDLE.PNG", D3D_OK},
      {"scripts\\Dashwright\\needle.dds", D3DXERR_INVALIDDATA},
      {"scripts\\Dashwright", D3DXERR_INVALIDDATA},
      {"scripts\\Dashwright\\hud.ini", D3DXERR_INVALIDDATA},
      {"scripts\\Dashwright\\needle?.png", D3DXERR_INVALIDDATA},
  };
  IDirect3DDevice9* device = standin::CreateDevice(16, 16);
  for (const auto& c : cases) {
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(c.name, &info), c.result) << c.name;
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, c.name, &texture), c.result) << c.name;
    if (c.result != D3D_OK) continue;
    EXPECT_EQ(info.Width, 8u);
    EXPECT_EQ(info.Height, 4u);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(standin::TexturePixel(texture, 3, 2), 0xFF20A040u) << c.name;
    texture->Release();
  }
  standin::DestroyDevice(device);
}

INSTANTIATE_TEST_SUITE_P(Stores, HeldFiles, testing::Values(Store::kDisk, Store::kMemory),
                         [](const testing::TestParamInfo<Store>& info) {
                           return info.param == Store::kDisk ? "Disk" : "Memory";
                         });

class HeldFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dw-held-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    fs::create_directories(folder + "/game/scripts");
    ASSERT_TRUE(
        imagefiles::WriteFile(folder + "/game/scripts/Dashwright.ini", {'d', 'i', 's', 'k'}));
    ASSERT_TRUE(imagefiles::WriteFile(folder + "/outside.ini", {'o', 'u', 't'}));
    standin::SetGameFolder(folder, "C:\\Games\\Racer.exe");
  }
  void TearDown() override { fs::remove_all(folder); }

  static std::optional<std::string> Open(const char* name) {
    HANDLE file =
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    char buffer[64];
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    CloseHandle(file);
    return std::string(buffer, read);
  }

  std::string folder;
};

TEST_F(HeldFolder, HidesTheDiskBelowItOnly) {
  EXPECT_EQ(Open("game\\scripts\\Dashwright.ini"), "disk");
  standin::HoldFolderInMemory(folder + "/game/");
  EXPECT_EQ(Open("game\\scripts\\Dashwright.ini"), std::nullopt);
  EXPECT_EQ(Open("outside.ini"), "out");

  ASSERT_TRUE(standin::HoldFile(folder + "/game/scripts/Dashwright.ini", "memory"));
  EXPECT_EQ(Open("GAME\\Scripts\\dashwright.ini"), "memory");
  EXPECT_EQ(standin::HostPath("GAME\\Scripts\\dashwright.ini"),
            folder + "/game/scripts/Dashwright.ini");
  EXPECT_EQ(standin::HeldFile(folder + "//game/scripts/Dashwright.ini"), "memory");

  // A handle keeps what it opened; the next open sees the new content.
  HANDLE file = CreateFileA("game\\scripts\\Dashwright.ini", GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(standin::HoldFile(folder + "/game/scripts/Dashwright.ini", "changed"));
  char buffer[16];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "memory");
  CloseHandle(file);
  EXPECT_EQ(Open("game\\scripts\\Dashwright.ini"), "changed");

  standin::ResetProcess();
  standin::SetGameFolder(folder, "C:\\Games\\Racer.exe");
  EXPECT_EQ(Open("game\\scripts\\Dashwright.ini"), "disk");
  EXPECT_EQ(standin::HeldFile(folder + "/game/scripts/Dashwright.ini"), std::nullopt);
}

TEST_F(HeldFolder, HoldsFilesOnlyWhereAFolderCouldHaveThem) {
  standin::HoldFolderInMemory(folder + "/game");
  const struct {
    std::string path;
    bool held;
  } cases[] = {
      {folder + "/game/scripts/hud/hud.ini", true},
      {folder + "/game/scripts/hud/hud.ini", true},  // replaced
      {folder + "/game/scripts/hud", false},         // a folder now
      {folder + "/game/scripts/hud/hud.ini/x.ini", false},
      {folder + "/game", false},
      {folder + "/outside.ini", false},
      {folder + "/gamez/hud.ini", false},
  };
  for (const auto& c : cases) EXPECT_EQ(standin::HoldFile(c.path, "x"), c.held) << c.path;
  EXPECT_EQ(standin::HeldFile(folder + "/game/scripts/hud"), std::nullopt);
  EXPECT_EQ(standin::HeldFile(folder + "/game/scripts/hud/hud.ini"), "x");
  EXPECT_EQ(Open("game\\scripts\\hud"), std::nullopt);
}

}  // namespace
