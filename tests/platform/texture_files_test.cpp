#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "standin/control.h"
#include "support/image_files.h"
#include "support/scene.h"

namespace {

namespace fs = std::filesystem;
using imagefiles::DdsFormat;
using imagefiles::Picture;

// The folder part, C:\Games\Racer, is what absolute paths in the tests begin with. Files really
// lie in the temporary folder, so the two must be paired by SetGameFolder before a load.
constexpr const char* GameExe = "C:\\Games\\Racer\\Racer.exe";

class TextureFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
    // It holds the real folder name only after the call, which is why folder is assigned
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "dw-texture-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    standin::SetGameFolder(folder, GameExe);
    device = standin::CreateDevice(64, 64);
  }
  void TearDown() override {
    standin::DestroyDevice(device);
    fs::remove_all(folder);
  }

  // Writes `bytes` as `name` in the game folder; returns the name, which
  // the stand-in resolves relative to the game folder.
  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    // This is EXPECT rather than ASSERT because a fatal assertion can only be used in a function
    // that returns void. A failed write is reported here and the test carries on to its load.
    EXPECT_TRUE(imagefiles::WriteFile(folder + "/" + name, bytes));
    return name;
  }

  // The outcome of one load: the code returned and the out pointer exactly as the call left it, so
  // a test can check both.
  struct Loaded {
    HRESULT result;
    IDirect3DTexture9* texture;
  };
  Loaded Load(const std::string& path) {
    // A stale value shows whether a failed load clears the out pointer.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(uintptr_t{0x1234});
    HRESULT result = D3DXCreateTextureFromFileA(device, path.c_str(), &texture);
    // Keeps the texture for ReleaseLoaded, so tests don't release what Load returns themselves.
    if (texture) loaded.push_back(texture);
    return {result, texture};
  }

  // Describes level 0 only, which is the size the texture is held at and not necessarily the size
  // of the picture in the file.
  static D3DSURFACE_DESC LevelDesc(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    return desc;
  }

  // Copies level 0 row by row from the top, so texel (x, y) lands at index y * width + x, the
  // order the source pictures use. The two can be compared directly only when loading did not
  // change the size.
  static Picture Texels(IDirect3DTexture9* texture) {
    const D3DSURFACE_DESC desc = LevelDesc(texture);
    Picture picture{desc.Width, desc.Height, {}};
    for (unsigned y = 0; y < desc.Height; ++y)
      for (unsigned x = 0; x < desc.Width; ++x)
        picture.argb.push_back(standin::TexturePixel(texture, x, y));
    return picture;
  }

  void ReleaseLoaded() {
    for (IDirect3DTexture9* texture : loaded) texture->Release();
    // Emptying the list keeps a second call from releasing the same textures again.
    loaded.clear();
  }

  std::string folder;
  IDirect3DDevice9* device = nullptr;
  std::vector<IDirect3DTexture9*> loaded;
};

// Eight distinct colours over 2 × 4 texels; two columns make BMP rows need
// padding, and a non-square shape shows rows and columns swapped.
Picture TwoByFour() {
  // The alpha values 0x80, 0x00, 0xC0 and 0x40 sit beside opaque ones, so a format that drops or
  // premultiplies alpha gives different texels.
  std::vector<uint32_t> texels = {0xFFFF0000, 0xFF00FF00, 0x800000FF, 0xFFFFFFFF,
                                  0x00000000, 0xC0123456, 0xFF808080, 0x40FEDCBA};
  return Picture{2, 4, texels};
}

// The expected texel for a file without alpha: colour bits stay and alpha becomes 255, so
// 0x800000FF turns into 0xFF0000FF.
uint32_t Opaque(uint32_t argb) { return argb | 0xFF000000u; }

// Returns the largest difference in any of the four 8-bit channels, alpha included. Channels are
// converted to int before subtracting because an unsigned difference would wrap. For 0xFFC03020
// and 0xFFC43020 the result is 4.
int ChannelGap(uint32_t a, uint32_t b) {
  int gap = 0;
  for (int shift = 0; shift < 32; shift += 8)
    gap = std::max(gap, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return gap;
}

TEST_F(TextureFiles, LosslessFormatsRoundTripEveryTexel) {
  const Picture source = TwoByFour();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Selects both the expected texels and the format the image information must report: A8R8G8B8
    // if true, X8R8G8B8 if false.
    bool keepsAlpha;
    D3DXIMAGE_FILEFORMAT fileFormat;
  };
  const Case cases[] = {
      {"a.png", imagefiles::PngBytes(source), true, D3DXIFF_PNG},
      {"a.tga", imagefiles::TgaBytes(source), true, D3DXIFF_TGA},
      {"a.bmp", imagefiles::BmpBytes(source), false, D3DXIFF_BMP},
      {"argb.dds", imagefiles::DdsBytes(source, DdsFormat::kArgb), true, D3DXIFF_DDS},
      {"xrgb.dds", imagefiles::DdsBytes(source, DdsFormat::kXrgb), false, D3DXIFF_DDS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded result = Load(Put(c.name, c.bytes));
    ASSERT_EQ(result.result, D3D_OK);
    ASSERT_NE(result.texture, nullptr);
    const Picture texels = Texels(result.texture);
    // Both sides are already powers of two, so no stretching happens and texels can be compared
    // one to one.
    ASSERT_EQ(texels.width, 2u);
    ASSERT_EQ(texels.height, 4u);
    for (size_t i = 0; i < source.argb.size(); ++i) {
      EXPECT_EQ(texels.argb[i], c.keepsAlpha ? source.argb[i] : Opaque(source.argb[i]))
          << "texel " << i;
    }
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(c.name, &info), D3D_OK);
    EXPECT_EQ(info.Width, 2u);
    EXPECT_EQ(info.Height, 4u);
    EXPECT_EQ(info.Depth, 1u);
    // The information describes the file, which holds one level, even though a texture loaded from
    // it with the defaults gets a full mip chain.
    EXPECT_EQ(info.MipLevels, 1u);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
    EXPECT_EQ(info.Format, c.keepsAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
  }
  ReleaseLoaded();
  // Reaching zero shows that the loads left no further reference or helper texture behind.
  EXPECT_EQ(standin::Live().textures, 0);
}

TEST_F(TextureFiles, JpegRoundTripsApproximately) {
  // Four flat 8 × 8 quadrants: away from their borders a good encoder keeps
  // the colours within a few steps.
  Picture source{16, 16, {}};
  const uint32_t quadrants[] = {0xFFC03020, 0xFF20A040, 0xFF3050D0, 0xFFE0E0E0};
  // Integer division picks the quadrant: x = 9, y = 3 gives 0 * 2 + 1, the second colour.
  for (unsigned y = 0; y < 16; ++y)
    for (unsigned x = 0; x < 16; ++x) source.argb.push_back(quadrants[(y / 8) * 2 + x / 8]);
  Loaded result = Load(Put("photo.jpg", imagefiles::JpegBytes(source)));
  ASSERT_EQ(result.result, D3D_OK);
  const Picture texels = Texels(result.texture);
  ASSERT_EQ(texels.width, 16u);
  for (unsigned q = 0; q < 4; ++q) {
    // Samples (3, 3), (11, 3), (3, 11) and (11, 11), each well inside its quadrant, where the
    // neighbouring colours bleed least.
    const unsigned x = (q % 2) * 8 + 3, y = (q / 2) * 8 + 3;
    EXPECT_LE(ChannelGap(texels.At(x, y), quadrants[q]), 12) << std::hex << texels.At(x, y);
    // JPEG stores no alpha, so it must come back as exactly 255; the tolerance of 12 above would
    // let a slightly lower value pass.
    EXPECT_EQ(texels.At(x, y) >> 24, 0xFFu);
  }
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileA("photo.jpg", &info), D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
  EXPECT_EQ(info.Width, 16u);
  ReleaseLoaded();
}

// ---- DXT blocks made by hand ------------------------------------------------

// One 2-bit index per texel, row by row.
std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1, const int (&indices)[16]) {
  // Endpoints are stored low byte first, so 0xF800 becomes 00 F8. With the four index bytes the
  // block is 8 bytes long.
  std::vector<uint8_t> block = {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8)};
  for (int row = 0; row < 4; ++row) {
    uint8_t byte = 0;
    // The leftmost texel takes the lowest two bits. Indices 0, 1, 2, 3 give 0 + 4 + 32 + 192 =
    // 0xE4.
    for (int x = 0; x < 4; ++x) byte |= uint8_t(indices[row * 4 + x] << (2 * x));
    block.push_back(byte);
  }
  return block;
}

// Concatenates the parts in the order given. DXT3 and DXT5 callers must put the 8 alpha bytes
// before the colour block they belong to.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The decoded texels of an 8 × 4 image made of two blocks side by side.
std::vector<uint32_t> TwoBlocks(const std::vector<uint32_t> (&blocks)[2]) {
  std::vector<uint32_t> out;
  // Blocks are stored one after the other but image rows run across both, so each output row takes
  // four texels from block 0 and then four from block 1. Output texel 5 is texel 1 of block 1.
  for (int y = 0; y < 4; ++y)
    for (int b = 0; b < 2; ++b)
      for (int x = 0; x < 4; ++x) out.push_back(blocks[b][y * 4 + x]);
  return out;
}

// Each has one channel at its maximum, 31 for red and blue or 63 for green, which expands to 255.
constexpr uint16_t Red565 = 0xF800, Green565 = 0x07E0, Blue565 = 0x001F;
// Uses every index, and its rows differ from one another, so a decoder that mirrors texels or
// swaps rows gives a different picture.
constexpr int Ramp[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1, 2, 2, 3, 3};

TEST_F(TextureFiles, DxtBlocksDecodeToTheirExactColours) {
  // 0x8410 expands by bit replication to (132, 130, 132); red and green
  // endpoints make thirds of 255 exact.
  constexpr uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF;
  // Red and blue are 16 of 31, giving 16 * 8 + 16 / 4 = 132; green is 32 of 63, giving 32 * 4 + 32
  // / 16 = 130. Half of that is the 0xFF424142 expected for index 2 when black is the other
  // endpoint.
  constexpr uint32_t Grey = 0xFF848284, Clear = 0x00000000;
  struct Case {
    const char* name;
    DdsFormat format;
    std::vector<uint8_t> data;
    std::vector<uint32_t> palettes[2];  // per block, indexed by Ramp
    std::vector<uint32_t> alphas[2];    // per texel, empty for the palette's own
  };
  auto Alpha5Block = [](uint8_t a0, uint8_t a1) {
    // Texel i uses alpha index i % 8: three bits each, first texel lowest.
    std::vector<uint8_t> block = {a0, a1};
    // Sixteen indices of three bits take 48 bits, too many for a 32-bit integer. They are written
    // below as six bytes, lowest first; the first byte is 0x88.
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= uint64_t(i % 8) << (3 * i);
    for (int b = 0; b < 6; ++b) block.push_back(uint8_t(bits >> (8 * b)));
    return block;
  };
  // Alpha indices run 0 to 7 twice over a block, so the sixteen expected alphas are the palette of
  // eight repeated.
  auto Repeat8 = [](std::vector<uint32_t> eight) {
    std::vector<uint32_t> out = eight;
    out.insert(out.end(), eight.begin(), eight.end());
    return out;
  };
  // In four-colour blocks index 2 is two thirds c0 and one third c1: red and green give (170, 85,
  // 0), or 0xFFAA5500, and index 3 swaps the weights. DXT3 alpha has the first texel in the low
  // half of each byte, so 0x50 means 0 and then 5 * 17 = 85. In DXT5, 240 and 100 give (6 * 240 +
  // 100) / 7 = 220 for index 2, while 50 and 150 give (4 * 50 + 150) / 5 = 70.
  const Case cases[] = {
      // c0 > c1: four colours.
      {"dxt1-opaque.dds",
       DdsFormat::kDxt1,
       Join({ColourBlock(Red565, Green565, Ramp), ColourBlock(Green565, Blue565, Ramp)}),
       {{Red, Green, 0xFFAA5500, 0xFF55AA00}, {Green, Blue, 0xFF00AA55, 0xFF0055AA}},
       {}},
      // c0 < c1 and c0 == c1: three colours and transparent black.
      {"dxt1-alpha.dds",
       DdsFormat::kDxt1,
       Join({ColourBlock(0x0000, 0x8410, Ramp), ColourBlock(Red565, Red565, Ramp)}),
       {{0xFF000000, Grey, 0xFF424142, Clear}, {Red, Red, Red, Clear}},
       {}},
      // DXT3 keeps four colours even when c0 < c1; alpha is 4 bits × 17.
      {"dxt3.dds",
       DdsFormat::kDxt3,
       Join({{0x50, 0xFA, 0xAF, 0x05, 0x21, 0x43, 0x88, 0x88},
             ColourBlock(Green565, Red565, Ramp),
             {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
             ColourBlock(Blue565, Blue565, Ramp)}),
       {{Green, Red, 0xFF55AA00, 0xFFAA5500}, {Blue, Blue, Blue, Blue}},
       {{0, 85, 170, 255, 255, 170, 85, 0, 17, 34, 51, 68, 136, 136, 136, 136},
        std::vector<uint32_t>(16, 255)}},
      // DXT5: eight alphas when a0 > a1, six plus 0 and 255 otherwise.
      {"dxt5.dds",
       DdsFormat::kDxt5,
       Join({Alpha5Block(240, 100), ColourBlock(Blue565, Red565, Ramp), Alpha5Block(50, 150),
             ColourBlock(Red565, Blue565, Ramp)}),
       {{Blue, Red, 0xFF5500AA, 0xFFAA0055}, {Red, Blue, 0xFFAA0055, 0xFF5500AA}},
       {Repeat8({240, 100, 220, 200, 180, 160, 140, 120}),
        Repeat8({50, 150, 70, 90, 110, 130, 0, 255})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> blocks[2];
    for (int b = 0; b < 2; ++b) {
      for (int i = 0; i < 16; ++i) {
        uint32_t texel = c.palettes[b][Ramp[i]];
        // Explicit alphas replace the palette's. The DXT1 cases leave the list empty, so the
        // transparent black entry keeps its own alpha of 0.
        if (!c.alphas[b].empty()) texel = (texel & 0xFFFFFF) | c.alphas[b][i] << 24;
        blocks[b].push_back(texel);
      }
    }
    Loaded result = Load(Put(c.name, imagefiles::DdsBytes(8, 4, c.format, c.data)));
    ASSERT_EQ(result.result, D3D_OK);
    const Picture texels = Texels(result.texture);
    ASSERT_EQ(texels.width, 8u);
    ASSERT_EQ(texels.height, 4u);
    const std::vector<uint32_t> expected = TwoBlocks(blocks);
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(texels.argb[i], expected[i]) << "texel " << i % 8 << "," << i / 8;
  }
  ReleaseLoaded();
}

// Compressed data comes in whole 4 × 4 blocks, so even a 2 × 2 picture carries sixteen indices, of
// which the loader must use four.
TEST_F(TextureFiles, DxtImageSmallerThanABlockKeepsItsTopLeftCorner) {
  Loaded result =
      Load(Put("corner.dds",
               imagefiles::DdsBytes(2, 2, DdsFormat::kDxt1, ColourBlock(Red565, Green565, Ramp))));
  ASSERT_EQ(result.result, D3D_OK);
  const Picture texels = Texels(result.texture);
  ASSERT_EQ(texels.width, 2u);
  ASSERT_EQ(texels.height, 2u);
  // The first two columns of Ramp's first two rows are 0, 1 and 3, 2. Reading the indices straight
  // on would give 0, 1, 2, 3 and swap the last two texels.
  EXPECT_EQ(texels.argb, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF55AA00, 0xFFAA5500}));
  ReleaseLoaded();
}

TEST_F(TextureFiles, DxtEncodersOfTheTestFilesDecodeBack) {
  // Two RGB565 colours per 4 × 4 block (and transparency for DXT1), which
  // the imaging library's encoders reproduce exactly.
  Picture source{8, 8, {}};
  for (unsigned y = 0; y < 8; ++y)
    for (unsigned x = 0; x < 8; ++x)
      source.argb.push_back((x + y) % 3 == 0 ? 0xFF0000FF : x < 4 ? 0xFFFF0000 : 0xFF00FF00);
  Picture holes = source;
  // Texel 9 is (1, 1) and texel 50 is (2, 6), so the holes fall in two different blocks, both on
  // the left.
  holes.argb[9] = holes.argb[50] = 0;
  Picture faded = source;
  // Alpha climbs from 0 to 252 in steps of 4, so neighbouring texels of a block need different
  // alphas.
  for (unsigned i = 0; i < 64; ++i) faded.argb[i] = (faded.argb[i] & 0xFFFFFF) | (i * 4) << 24;

  struct Case {
    const char* name;
    // A reference, so the pictures above must outlive the table.
    const Picture& picture;
    DdsFormat format;
    // DXT3 alpha steps are 17 apart, so the nearest is at most 8 away. Within a DXT5 block alpha
    // spans 108 here, and eight levels about 15 apart stay within the same limit.
    int alphaTolerance;
  } cases[] = {{"opaque.dds", source, DdsFormat::kDxt1, 0},
               {"holes.dds", holes, DdsFormat::kDxt1, 0},
               {"faded3.dds", faded, DdsFormat::kDxt3, 8},
               {"faded5.dds", faded, DdsFormat::kDxt5, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded result = Load(Put(c.name, imagefiles::DdsBytes(c.picture, c.format)));
    ASSERT_EQ(result.result, D3D_OK);
    const Picture texels = Texels(result.texture);
    for (size_t i = 0; i < 64; ++i) {
      EXPECT_EQ(texels.argb[i] & 0xFFFFFF, c.picture.argb[i] & 0xFFFFFF) << "texel " << i;
      EXPECT_LE(std::abs(int(texels.argb[i] >> 24) - int(c.picture.argb[i] >> 24)),
                c.alphaTolerance)
          << "texel " << i;
    }
  }
  ReleaseLoaded();
}

// ---- Power-of-two textures ---------------------------------------------------

TEST_F(TextureFiles, OddSizesAreHeldAtPowersOfTwoWhileTheFileKeepsItsOwnSize) {
  // Left half red, right half blue.
  Picture source{300, 100, {}};
  for (unsigned y = 0; y < 100; ++y)
    for (unsigned x = 0; x < 300; ++x) source.argb.push_back(x < 150 ? 0xFFFF0000 : 0xFF0000FF);
  Loaded result = Load(Put("wide.png", imagefiles::PngBytes(source)));
  ASSERT_EQ(result.result, D3D_OK);
  const D3DSURFACE_DESC desc = LevelDesc(result.texture);
  // Each side goes up separately to the next power of two: 300 to 512 and 100 to 128.
  EXPECT_EQ(desc.Width, 512u);
  EXPECT_EQ(desc.Height, 128u);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileA("wide.png", &info), D3D_OK);
  EXPECT_EQ(info.Width, 300u);
  EXPECT_EQ(info.Height, 100u);

  // The picture fills the whole texture: the halves stay halves.
  const Picture texels = Texels(result.texture);
  for (unsigned y : {0u, 64u, 127u}) {
    EXPECT_EQ(texels.At(0, y), 0xFFFF0000u);
    EXPECT_EQ(texels.At(250, y), 0xFFFF0000u);
    EXPECT_EQ(texels.At(261, y), 0xFF0000FFu);
    EXPECT_EQ(texels.At(511, y), 0xFF0000FFu);
    // The centre of texel 255 maps to 255.5 * 300 / 512 - 0.5, about 149.2, between the last red
    // column, 149, and the first blue one, 150. It must therefore hold some of both, while columns
    // 250 and 261 map clear of the seam.
    const uint32_t seam = texels.At(255, y);
    EXPECT_GT(seam >> 16 & 0xFF, 0u);
    EXPECT_GT(seam & 0xFF, 0u);
  }
  ReleaseLoaded();
}

// Loading with the defaults builds the whole chain down to 1 × 1, each level
// the 2 × 2 average of the one above; drawn at a quarter of its size, a
// texture reads its level 2 and looks as soft as in the game, where level 0
// alone would show only the black texels between the white ones.
TEST_F(TextureFiles, DefaultLoadsCarryTheWholeMipChainThatSmallDrawsRead) {
  Picture source{16, 4, {}};  // every fourth column white
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 16; ++x) source.argb.push_back(x % 4 == 0 ? 0xFFFFFFFF : 0xFF000000);
  Loaded result = Load(Put("stripes.png", imagefiles::PngBytes(source)));
  ASSERT_EQ(result.result, D3D_OK);
  IDirect3DTexture9* texture = result.texture;
  struct Level {
    unsigned width, height;
    std::vector<uint32_t> row0;
  };
  // White and black average to 127.5, expected as 0x80, and the next level halves that to 0x40.
  // From 4 × 1 on the height stays at 1 and only the width halves. All rows of a level are alike,
  // so one row describes it.
  const Level levels[] = {
      {16, 4, source.argb},
      {8, 2, {0xFF808080, 0xFF000000, 0xFF808080, 0xFF000000}},
      {4, 1, {0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040}},
      {2, 1, {0xFF404040, 0xFF404040}},
      {1, 1, {0xFF404040}},
  };
  ASSERT_EQ(texture->GetLevelCount(), std::size(levels));
  for (UINT i = 0; i < std::size(levels); ++i) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(i, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, levels[i].width) << "level " << i;
    EXPECT_EQ(desc.Height, levels[i].height) << "level " << i;
    D3DLOCKED_RECT locked{};
    // Only the first row is read, so the pitch does not matter here.
    ASSERT_EQ(texture->LockRect(i, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* row = static_cast<const uint32_t*>(locked.pBits);
    for (size_t x = 0; x < levels[i].row0.size(); ++x)
      EXPECT_EQ(row[x], levels[i].row0[x]) << "level " << i << " texel " << x;
    texture->UnlockRect(i);
  }

  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
  const D3DXVECTOR2 quarter(0.25f, 0.25f);
  D3DXMATRIX transform;
  // The null arguments leave out centres, rotation and translation, so the matrix only scales,
  // about the origin.
  D3DXMatrixTransformation2D(&transform, nullptr, 0, &quarter, nullptr, 0, nullptr);
  {
    // The enclosing block destroys the scene object before any pixel is read below.
    const Scene scene(device);
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    sprite->SetTransform(&transform);
    sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    sprite->End();
  }
  // At a quarter of its size the 16 × 4 texture covers 4 × 1 pixels, one for each texel of level
  // 2.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(standin::Pixel(device, x, 0), 0xFF404040u) << x;
  sprite->Release();
  // In Direct3D 9 a texture set on a stage is referenced by the device, so it is unset before the
  // test gives up its own reference.
  device->SetTexture(0, nullptr);
  ReleaseLoaded();
}

TEST_F(TextureFiles, StretchingBlendsNeighboursBilinearly) {
  // Three texels onto four: target texel centres fall at source positions
  // -0.125, 0.625, 1.375 and 2.125, clamped to the edge texels.
  const Picture source{3, 1, {0xFF000000, 0xFF780000, 0xFFF00000}};
  Loaded result = Load(Put("ramp.tga", imagefiles::TgaBytes(source)));
  ASSERT_EQ(result.result, D3D_OK);
  // At 0.625 the red value is 0.625 * 120 = 75, or 0x4B; at 1.375 it is 120 + 0.375 * 120 = 165,
  // or 0xA5. The outer two positions clamp to 0 and 240.
  EXPECT_EQ(Texels(result.texture).argb,
            (std::vector<uint32_t>{0xFF000000, 0xFF4B0000, 0xFFA50000, 0xFFF00000}));
  ReleaseLoaded();
}

TEST_F(TextureFiles, PowerOfTwoFilesStayTexelExactWhateverThePitch) {
  Picture source{64, 64, {}};
  // A fixed seed gives the same noise on every run, and unsigned overflow wraps by definition. All
  // 32 bits are used, so alpha varies along with the colours.
  uint32_t seed = 12345;
  for (int i = 0; i < 64 * 64; ++i) {
    seed = seed * 1103515245u + 12345u;
    source.argb.push_back(seed);
  }
  const std::string name = Put("noise.png", imagefiles::PngBytes(source));
  // With padding a row takes more than its 64 * 4 = 256 bytes of texels. A loader that ignored the
  // pitch would misplace the rows after the first.
  for (unsigned padding : {0u, 12u}) {
    SCOPED_TRACE(padding);
    standin::SetTexturePitchPadding(padding);
    Loaded result = Load(name);
    ASSERT_EQ(result.result, D3D_OK);
    const Picture texels = Texels(result.texture);
    EXPECT_EQ(texels.width, 64u);
    EXPECT_EQ(texels.height, 64u);
    EXPECT_EQ(texels.argb, source.argb);
  }
  ReleaseLoaded();
}

// ---- Failures ---------------------------------------------------------------

TEST_F(TextureFiles, MissingAndOutsideFilesFailWithANullTexture) {
  // This file exists so that the paths ending in present.png fail because they point outside the
  // game folder, not because the name is unknown.
  Put("present.png", imagefiles::PngBytes(imagefiles::Filled(4, 4, 0xFF102030)));
  for (const char* path : {"absent.png", "C:\\Games\\Racer\\absent.png",
                           "D:\\Elsewhere\\present.png", "..\\present.png", "", "."}) {
    SCOPED_TRACE(path);
    Loaded result = Load(path);
    EXPECT_TRUE(FAILED(result.result));
    EXPECT_EQ(result.texture, nullptr);
    D3DXIMAGE_INFO info{};
    EXPECT_TRUE(FAILED(D3DXGetImageInfoFromFileA(path, &info)));
  }
  // Nothing was loaded, so nothing needs releasing; a count above zero would mean a failed load
  // kept a texture.
  EXPECT_EQ(standin::Live().textures, 0);
}

TEST_F(TextureFiles, DamagedFilesFailCleanly) {
  const Picture small = imagefiles::Filled(8, 8, 0xFF336699);
  std::vector<uint8_t> png = imagefiles::PngBytes(small);
  png.resize(png.size() / 2);
  std::vector<uint8_t> dxt5 = imagefiles::DdsBytes(small, DdsFormat::kDxt5);
  // One byte short is enough to leave the last block incomplete.
  dxt5.pop_back();
  std::vector<uint8_t> argb = imagefiles::DdsBytes(small, DdsFormat::kArgb);
  // Removes exactly one 4-byte texel.
  argb.resize(argb.size() - 4);
  std::vector<uint8_t> headerOnly = imagefiles::DdsBytes(small, DdsFormat::kDxt1);
  // A DDS file starts with a 4-byte signature and a 124-byte header, so 128 bytes keep the header
  // and drop all texel data. Cutting to 100 below breaks the header itself.
  headerOnly.resize(128);
  std::vector<uint8_t> shortHeader = headerOnly;
  shortHeader.resize(100);
  // The data is complete, 16384 / 4 = 4096 blocks of 8 bytes, so the failure comes from the width
  // and not from a short file.
  std::vector<uint8_t> huge =
      imagefiles::DdsBytes(16384, 4, DdsFormat::kDxt1, std::vector<uint8_t>(4096 * 8));
  std::vector<uint8_t> empty = imagefiles::DdsBytes(0, 4, DdsFormat::kDxt1, {});
  std::vector<uint8_t> dxt2 = imagefiles::DdsBytes(small, DdsFormat::kDxt3);
  // Byte 87 is the last character of the four-character format code, turning DXT3 into DXT2. Both
  // use blocks of 16 bytes, so the length still fits and only the format can be the reason to
  // refuse.
  dxt2[87] = '2';
  const std::string text = "this is not a picture, only text";

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // True only for the halved PNG. DDS files with missing texel data must fail the information
    // call as well as the load.
    bool headerReadable;  // image information needs only the header
  } cases[] = {
      {"text.png", {text.begin(), text.end()}, false},
      {"nothing.png", {}, false},
      {"half.png", png, true},
      {"short-dxt5.dds", dxt5, false},
      {"short-argb.dds", argb, false},
      {"header-only.dds", headerOnly, false},
      {"short-header.dds", shortHeader, false},
      {"huge.dds", huge, false},
      {"zero-width.dds", empty, false},
      {"dxt2.dds", dxt2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded result = Load(Put(c.name, c.bytes));
    EXPECT_TRUE(FAILED(result.result));
    EXPECT_EQ(result.texture, nullptr);
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(SUCCEEDED(D3DXGetImageInfoFromFileA(c.name, &info)), c.headerReadable);
  }
  EXPECT_EQ(standin::Live().textures, 0);
}

TEST_F(TextureFiles, InjectedFailuresFailOnce) {
  const std::string name =
      Put("ok.bmp", imagefiles::BmpBytes(imagefiles::Filled(4, 4, 0xFF0080FF)));
  // Arms one failure for the named function. The first load uses it up, so the same file loads
  // normally afterwards.
  standin::FailNext("D3DXCreateTextureFromFileA");
  Loaded failed = Load(name);
  EXPECT_TRUE(FAILED(failed.result));
  EXPECT_EQ(failed.texture, nullptr);
  EXPECT_EQ(standin::Live().textures, 0);
  EXPECT_EQ(Load(name).result, D3D_OK);

  D3DXIMAGE_INFO info{};
  standin::FailNext("D3DXGetImageInfoFromFileA");
  EXPECT_TRUE(FAILED(D3DXGetImageInfoFromFileA(name.c_str(), &info)));
  EXPECT_EQ(D3DXGetImageInfoFromFileA(name.c_str(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 4u);

  // A failure meant for the caller's own CreateTexture is not used up by
  // the device work of a texture load.
  standin::FailNext("CreateTexture");
  // The load has to succeed with the failure still armed, because the direct CreateTexture call
  // that follows must be the one to receive it.
  EXPECT_EQ(Load(name).result, D3D_OK);
  IDirect3DTexture9* own = nullptr;
  EXPECT_TRUE(
      FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &own, nullptr)));
  EXPECT_EQ(own, nullptr);
  ReleaseLoaded();
}

// ---- Paths and the call log ---------------------------------------------------

TEST_F(TextureFiles, WindowsPathsMatchNamesWithoutRegardToCase) {
  fs::create_directories(folder + "/Dashwright/HUD");
  Put("Dashwright/HUD/Needle.PNG", imagefiles::PngBytes(imagefiles::Filled(8, 2, 0xFFABCDEF)));
  // Starts the log afresh, so the counts below cover only the three passes of the loop.
  standin::ClearCallLog();
  for (const char* path :
       {"C:\\Games\\Racer\\dashwright\\hud\\needle.png",
        "c:\\games\\racer\\DASHWRIGHT\\Hud\\NEEDLE.png", "Dashwright\\hud\\Needle.png"}) {
    SCOPED_TRACE(path);
    Loaded result = Load(path);
    ASSERT_EQ(result.result, D3D_OK);
    // The last texel of the 8 × 2 picture. TexturePixel is used instead of locking the texture,
    // since the test later requires that no LockRect was logged.
    EXPECT_EQ(standin::TexturePixel(result.texture, 7, 1), 0xFFABCDEFu);
    // The texture reports the path as the caller spelled it, not the spelling on disk.
    EXPECT_EQ(standin::TextureSourceFile(result.texture), path);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(path, &info), D3D_OK);
    EXPECT_EQ(info.Width, 8u);
  }
  // Each call is logged once with its path; the device work D3DX does on
  // the caller's behalf is not.
  const std::vector<standin::Call> loads = standin::CallsNamed("D3DXCreateTextureFromFileA");
  const std::vector<standin::Call> infos = standin::CallsNamed("D3DXGetImageInfoFromFileA");
  ASSERT_EQ(loads.size(), 3u);
  ASSERT_EQ(infos.size(), 3u);
  // Entries come back in call order, so the first load and the last information request match the
  // first and last paths of the loop.
  EXPECT_EQ(loads[0].text, "C:\\Games\\Racer\\dashwright\\hud\\needle.png");
  EXPECT_EQ(infos[2].text, "Dashwright\\hud\\Needle.png");
  EXPECT_TRUE(standin::CallsNamed("CreateTexture").empty());
  EXPECT_TRUE(standin::CallsNamed("LockRect").empty());
  ReleaseLoaded();
  EXPECT_EQ(standin::Live().textures, 0);
}

}  // namespace
