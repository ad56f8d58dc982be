// The SDK's header as another plug-in uses it: SdkProbe.asi, built from a
// C89 file that includes nothing else, asks DashwrightFind what it finds
// and registers through what it found, alone in the host's process, beside
// the shipped Dashwright.asi, and loaded under Dashwright's own file name.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pe/host/plugin_file_x86.h"
#include "pe/host/plugin_host_x86.h"
#include "standin/control.h"
#include "support/host_sim/host_story_x86.h"

namespace {

// The header's answers.
constexpr unsigned kFound = 0, kNoModule = 1, kNoAddDeviceExtension = 2, kNoAddWindowExtension = 4,
                   kNoGetWindowHandle = 8;

struct ProbeCase {
  const char* name;
  bool withDashwright;
  const char* probeFileName;  // the module name the loader gives the probe
  unsigned find;              // DashwrightFind's answer
  unsigned stored;            // registrations answered nonzero, of six tried
};

void PrintTo(const ProbeCase& probe, std::ostream* out) { *out << probe.name; }

constexpr ProbeCase kProbeCases[] = {
    {"Alone", false, "SdkProbe.asi", kNoModule, 0},
    // Four kinds stored; an unknown kind and a null callback refused.
    {"BesideDashwright", true, "SdkProbe.asi", kFound, 4},
    // Another file of Dashwright's name has none of its functions.
    {"UnderDashwrightsName", false, "Dashwright.asi",
     kNoAddDeviceExtension | kNoAddWindowExtension | kNoGetWindowHandle, 0},
};

using ProbeFunction = unsigned(__attribute__((cdecl)) *)();

class SdkHeader : public hostsim::HostStory, public testing::WithParamInterface<ProbeCase> {
 protected:
  void SetUp() override {
    pehost::ReadPluginOrSkip(dashwright);
    if (dashwright.empty()) return;
    pehost::ReadPluginOrSkip(probe, pehost::SdkProbePath());
    if (probe.empty()) return;
    HostStory::SetUp();
  }

  unsigned Call(const pehost::PeImage& image, const char* name) {
    const uint32_t address = image.Export(name);
    EXPECT_NE(address, 0u) << name;
    if (!address) return ~0u;
    return reinterpret_cast<ProbeFunction>(static_cast<uintptr_t>(address))();
  }

  std::vector<uint8_t> dashwright, probe;
};

TEST_P(SdkHeader, FindsDashwrightAndItsFunctionsOrSaysWhatIsMissing) {
  const ProbeCase& c = GetParam();
  std::string error;
  if (c.withDashwright) {
    LayOut(hostsim::kEditionStories[0]);  // Hazel
    ASSERT_TRUE(pehost::LoadPlugin(dashwright, 0, error)) << error;
  }
  ASSERT_TRUE(pehost::LoadPlugin(probe, 0, error, c.probeFileName)) << error;
  const pehost::PeImage& image = *pehost::LoadedModule(c.probeFileName);
  EXPECT_EQ(Call(image, "ProbeFind"), c.find);
  EXPECT_EQ(Call(image, "ProbeRegister"), c.stored);
  if (c.withDashwright) {
    // Its do-nothing extensions run in the frames without harm.
    PublishDevice(standin::CreateTestWindow(nullptr));
    host.passHudFlags();
    RenderFrame();
    D3DPRESENT_PARAMETERS params{};
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    RenderFrame();
  }
  EXPECT_TRUE(standin::MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Probe, SdkHeader, testing::ValuesIn(kProbeCases),
                         [](const testing::TestParamInfo<ProbeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
