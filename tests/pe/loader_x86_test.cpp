// Loading the shipped plug-in: what the loader refuses and why, and what a
// second module finds in its export table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "pe/host/import_table_x86.h"
#include "pe/host/pe_image_x86.h"
#include "pe/host/plugin_file_x86.h"
#include "pe/host/plugin_host_x86.h"
#include "standin/control.h"
#include "support/host_sim/hazel_host_x86.h"
#include "support/host_sim/host_sim_x86.h"
#include "support/temp_folder.h"

namespace {

using pehost::PeImage;

class Loader : public testing::Test {
 protected:
  void SetUp() override {
    pehost::ReadPluginOrSkip(file);
    if (file.empty()) return;
    standin::SetGameFolder(folder.path());
    standin::UseManualClock(true);
  }
  void TearDown() override { standin::JoinThreads(); }

  std::vector<uint8_t> file;
  TempFolder folder;
  hostsim::HostSim sim;
};

// Renames one imported function in a copy of the file, keeping its length.
std::vector<uint8_t> WithImportRenamed(std::vector<uint8_t> file, const std::string& from,
                                       const std::string& to) {
  std::string needle = from;
  needle.push_back('\0');
  auto at = std::search(file.begin(), file.end(), needle.begin(), needle.end());
  if (at != file.end()) std::copy(to.begin(), to.end(), at);
  return file;
}

TEST_F(Loader, EveryImportIsBoundAndAnUnprovidedOneFailsTheLoadByName) {
  const auto imports = PeImage::Imports(file);
  ASSERT_GT(imports.size(), 100u);
  for (const auto& import : imports)
    EXPECT_NE(pehost::BindImport(import.dll, import.name), nullptr)
        << import.dll << "!" << import.name;

  const auto doctored = WithImportRenamed(file, "GetTickCount64", "GetTickCount6X");
  ASSERT_NE(doctored, file);
  std::string error;
  EXPECT_FALSE(pehost::LoadPlugin(doctored, 0, error));
  EXPECT_EQ(error, "KERNEL32.dll!GetTickCount6X");
  EXPECT_EQ(pehost::Plugin(), nullptr);
  EXPECT_TRUE(standin::MessageBoxes().empty()) << "no code of the plug-in ran";
}

TEST_F(Loader, AnUnknownHostGetsTheRefusalAndTheLoadFails) {
  sim.PlaceImage(0x123456);
  std::string error;
  EXPECT_FALSE(pehost::LoadPlugin(file, 0, error));
  EXPECT_EQ(error, "") << "mapped and bound; the entry point refused";
  EXPECT_EQ(pehost::Plugin(), nullptr);
  ASSERT_EQ(standin::MessageBoxes().size(), 1u);
  const standin::MessageBoxCall& box = standin::MessageBoxes()[0];
  EXPECT_EQ(box.text, "This .exe is not supported. Ptr=123456");
  EXPECT_EQ(box.caption, "Dashwright");
  EXPECT_EQ(box.style, unsigned{MB_ICONERROR});
  EXPECT_EQ(box.owner, nullptr);

  // The image is gone: its range can be mapped again.
  auto again = PeImage::Load(file, 0, pehost::BindImport, error);
  ASSERT_NE(again, nullptr) << error;
  EXPECT_EQ(again->Base(), again->PreferredBase());
}

TEST_F(Loader, TheExportsAreFoundByOrdinalAndByName) {
  hostsim::HazelHost host(sim);
  std::string error;
  ASSERT_TRUE(pehost::LoadPlugin(file, 0, error)) << error;
  // The start-up thread ends once the host has its device.
  IDirect3DDevice9* device = standin::CreateDevice(32, 18);
  hostsim::Poke(hostsim::HazelHost::kDevicePointer, device);
  standin::JoinThreads();
  const PeImage& plugin = *pehost::Plugin();
  const char* const names[] = {"PeriscopeInternals::D3D9Extender::AddExtension",
                               "PeriscopeInternals::WndProcExtender::AddExtension",
                               "PeriscopeInternals::WndProcExtender::GetWindowHandle"};
  std::vector<uint32_t> seen;
  for (uint32_t ordinal = 1; ordinal <= 3; ++ordinal) {
    const uint32_t address = plugin.Export(ordinal);
    EXPECT_TRUE(plugin.Contains(address)) << ordinal;
    EXPECT_EQ(plugin.Export(names[ordinal - 1]), address) << names[ordinal - 1];
    seen.push_back(address);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(plugin.Export(uint32_t{0}), 0u);
  EXPECT_EQ(plugin.Export(uint32_t{4}), 0u);
  EXPECT_EQ(plugin.Export("AddExtension"), 0u);
  EXPECT_EQ(plugin.ExportNames().size(), 3u);
  // The runtime's TLS directory was found: callbacks to run on attach.
  EXPECT_FALSE(plugin.TlsCallbacks().empty());
  EXPECT_TRUE(plugin.Contains(plugin.TlsIndexAddress()));
  standin::DestroyDevice(device);
}

}  // namespace
