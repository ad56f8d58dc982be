// dashwright-wine-host.exe: one edition of the game as the plug-in sees it,
// run by real Windows runtimes. Laid out as the edition's host before the
// plug-in is loaded from scripts\Dashwright.asi beside the executable, it
// makes its window and a windowed device, publishes the device a few frames
// late, draws the preview's backdrop every frame, feeds the car's RPM,
// presses keys through the system's input, resets the device to new sizes
// and reads frames back before presenting them. Exit status: 0, 2 on bad
// usage, 3 on a message box that was not expected, 1 on any other failure.
#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "backdrop_sprite.h"
#include "host_options.h"
#include "imaging/picture_files.h"
#include "message_box_watch.h"
#include "raster_quads.h"
#include "support/host_sim/cedar_host_x86.h"
#include "support/host_sim/host_editions_x86.h"

namespace {

using hostsim::EditionStory;
using winhost::HostOptions;
using winhost::Timed;

// What an executable the plug-in does not know shows as its identification.
constexpr uint32_t kUnknownIdentification = 0x4014B0;
constexpr float kRedline = 7500.0f;
// The backdrop's fallback: the preview's background colour.
constexpr D3DCOLOR kBackground = 0xFF203040;

// The simulated host keeps pointers as 32-bit values, so this relies on a 32-bit build, where the
// cast loses nothing.
uint32_t DeviceAddress(IDirect3DDevice9* device) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(device));
}

// Returns 1 so that main can return it as the exit status. Inside the frame loop, where lambdas
// cannot leave main, "!= 0" turns it into the failed flag instead.
int Fail(const std::string& what) {
  std::fprintf(stderr, "wine host: %s\n", what.c_str());
  return 1;
}

// Keeps the trailing backslash, so callers append names directly: C:\host\run.exe gives C:\host\.
// Without a backslash, npos + 1 wraps to 0 and the result is empty.
std::string ExecutableFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcA(window, message, w, l);
}

// The size asked for is that of the client area, so that it matches the back buffer. Returns null
// when the window cannot be made.
HWND MakeWindow(unsigned width, unsigned height) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "DashwrightWineHost";
  RegisterClassA(&windowClass);
  RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  // Grows the rectangle by the borders and the title bar, which can make left and top negative.
  // The outer size is therefore right - left and bottom - top.
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowA("DashwrightWineHost", "Dashwright host", WS_OVERLAPPEDWINDOW, 0, 0,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
  if (window) {
    ShowWindow(window, SW_SHOW);
    // The keyboard's messages go to the window with the focus.
    SetForegroundWindow(window);
    SetFocus(window);
  }
  return window;
}

D3DPRESENT_PARAMETERS PresentParameters(HWND window, unsigned width, unsigned height) {
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = window;
  params.Windowed = TRUE;
  // Present does not wait for the display's refresh, which would otherwise hide the frame times
  // that --times reports.
  params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return params;
}

// The back buffer as the frame stands before Present.
bool ReadBack(IDirect3DDevice9* device, imaging::Picture& picture) {
  // GetRenderTarget adds a reference. It has to be released on each path below, because a back
  // buffer still referenced makes a later Reset fail.
  IDirect3DSurface9* target = nullptr;
  if (FAILED(device->GetRenderTarget(0, &target))) return false;
  D3DSURFACE_DESC desc{};
  target->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  // The render target is not made lockable, so its pixels go through a system-memory surface.
  // GetRenderTargetData demands the same size and format for both.
  bool ok = SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                          D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
            SUCCEEDED(device->GetRenderTargetData(target, copy));
  D3DLOCKED_RECT locked{};
  if (ok) ok = SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
  if (ok) {
    picture.width = desc.Width;
    picture.height = desc.Height;
    picture.argb.resize(size_t{desc.Width} * desc.Height);
    for (unsigned y = 0; y < desc.Height; ++y) {
      // Rows are Pitch bytes apart, which can be more than four times the width, so each row's
      // start is computed in bytes.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(locked.pBits) +
                                                          size_t{y} * locked.Pitch);
      // The X8 byte of the format has no defined content. Setting it makes the picture opaque:
      // 0x00203040 becomes 0xFF203040.
      for (unsigned x = 0; x < desc.Width; ++x)
        picture.argb[size_t{y} * desc.Width + x] = row[x] | 0xFF000000u;
    }
    copy->UnlockRect();
  }
  if (copy) copy->Release();
  target->Release();
  return ok;
}

// A key goes down before one frame and up before the next, as a player's
// finger would; the plug-in polls the key's state.
void SendKey(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof(INPUT));
}

// Empties the queue without blocking. It runs once a frame and again while a frame is being
// stretched, so the window keeps answering.
void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// An editor's save: the file written anew, so its time is the write's.
bool Save(const std::string& folder, const std::string& request) {
  // The request reads "target<source", both relative to the folder; ParseHostOptions has made sure
  // of the '<'. The source is read before the target is opened, so an unreadable source leaves the
  // target as it was.
  const size_t from = request.find('<');
  std::ifstream in(folder + request.substr(from + 1), std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::ofstream out(folder + request.substr(0, from), std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

// Entries for the same frame run in the order they were given. An entry for a frame beyond the
// last one never runs.
template <typename F>
void AtFrame(const std::vector<Timed>& list, int frame, F each) {
  for (const Timed& timed : list)
    if (timed.frame == frame) each(timed.value);
}

// Draw calls counted by wrapping the device's four draw methods in its
// method table (DrawPrimitive, DrawIndexedPrimitive and their UP forms).
std::atomic<int> draws{0};
// The four methods sit in slots 81 to 84, and the counters in CountDraws are listed in that same
// order.
constexpr int kFirstDraw = 81, kDraws = 4;
// The original methods. Each one is stored before its counter takes the slot, since the counter
// calls through this array.
void* drawMethods[kDraws];

// N picks the original to forward to. The types in A must match that method's parameters exactly:
// under __stdcall the callee removes its arguments from the stack, so a mismatch would corrupt it.
template <int N, typename... A>
HRESULT __stdcall CountDraw(IDirect3DDevice9* device, A... arguments) {
  ++draws;
  return reinterpret_cast<HRESULT(__stdcall*)(IDirect3DDevice9*, A...)>(drawMethods[N])(
      device, arguments...);
}

// A COM object begins with the pointer to its method table. Call this once only: a second call
// would save the counters as the originals, and each draw would then call itself without end.
void CountDraws(IDirect3DDevice9* device) {
  void** table = *reinterpret_cast<void***>(device);
  void* counters[kDraws] = {
      reinterpret_cast<void*>(&CountDraw<0, D3DPRIMITIVETYPE, UINT, UINT>),
      reinterpret_cast<void*>(&CountDraw<1, D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT>),
      reinterpret_cast<void*>(&CountDraw<2, D3DPRIMITIVETYPE, UINT, const void*, UINT>),
      reinterpret_cast<void*>(&CountDraw<3, D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*,
                                         D3DFORMAT, const void*, UINT>)};
  DWORD previous;
  // The table may lie in a read-only page, so it is made writable for the swap and gets its former
  // protection back afterwards.
  VirtualProtect(table + kFirstDraw, kDraws * sizeof(void*), PAGE_READWRITE, &previous);
  for (int i = 0; i < kDraws; ++i) {
    drawMethods[i] = table[kFirstDraw + i];
    table[kFirstDraw + i] = counters[i];
  }
  VirtualProtect(table + kFirstDraw, kDraws * sizeof(void*), previous, &previous);
}

// Without waiting for the loader: the plug-in's threads, or a refused
// plug-in's load, may still hold it.
[[noreturn]] void Leave(int status) {
  // TerminateProcess does not flush the C runtime's buffers, so report lines still waiting there
  // would be lost.
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  // Reached only if the termination fails; it keeps the [[noreturn]] promise.
  ExitProcess(static_cast<UINT>(status));
}

// The plug-ins of a scripts folder in the order a plug-in loader takes
// them: by file name, whatever order the folder lists them in.
std::vector<std::string> LoaderOrder(const std::string& scripts) {
  // Stays empty when the folder is absent or has no .asi file, and the caller then loads nothing.
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((scripts + "*.asi").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileA has already delivered the first name, so the loop stores before it asks for the
  // next.
  do names.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

// The Direct3D 9 the process runs on: DXVK's is the game folder's own
// d3d9.dll, Wine's is the system's. Empty when `runtime` is the one loaded,
// else what went wrong.
std::string WrongRuntime(const std::string& runtime, const std::string& folder) {
  char loaded[MAX_PATH] = {};
  if (HMODULE d3d9 = GetModuleHandleA("d3d9.dll")) GetModuleFileNameA(d3d9, loaded, MAX_PATH);
  std::printf("d3d9: %s\n", loaded);
  const bool own = lstrcmpiA(loaded, (folder + "d3d9.dll").c_str()) == 0;
  // "dxvk" needs the folder's own DLL and "wine" needs any other; the comparison holds when both
  // sides agree. An empty runtime accepts either.
  if (runtime.empty() || (runtime == "dxvk") == own) return "";
  return "--d3d9 " + runtime + ", but the d3d9.dll loaded is " + loaded;
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values: 1, 2, 3,
// 4 gives 3. No values give 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

// Before the frame loop a failure returns from main at once. Within the loop it sets failed, so
// that the reports, the release of the device and Leave still run.
int main(int argc, char** argv) {
  HostOptions options;
  std::string error;
  if (!winhost::ParseHostOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "wine host: %s\n", error.c_str());
    return 2;
  }
  const EditionStory* story = nullptr;
  for (const EditionStory& each : hostsim::kEditionStories)
    if (options.edition == each.name) story = &each;
  // A null story from here on means the edition "unknown"; any other name without a match is a
  // usage error.
  if (!story && options.edition != "unknown") {
    std::fprintf(stderr, "wine host: --edition %s: not an edition\n", options.edition.c_str());
    return 2;
  }
  const std::string folder = ExecutableFolder();
  if (const std::string wrong = WrongRuntime(options.d3d9, folder); !wrong.empty())
    return Fail(wrong);

  // Starts before any plug-in is loaded, because a plug-in can show its message while LoadLibraryA
  // is still running.
  winhost::WatchMessageBoxes(options.expected);

  hostsim::HostSim sim;
  hostsim::ReadyHost host;
  if (story) {
    // This edition also gets an empty Dogwood.asi, in place before the plug-in loads.
    // CreateDirectoryA failing because the folder exists does no harm.
    if (story->edition == hostsim::Edition::Dogwood) {
      CreateDirectoryA((folder + "scripts").c_str(), nullptr);
      std::ofstream((folder + "scripts\\Dogwood.asi").c_str());
    }
    host = hostsim::LayOutHost(sim, story->edition, options.rpm, kRedline);
    if (!options.car.empty()) host.setCarName(options.car);
  } else {
    sim.PlaceImage(kUnknownIdentification);
  }

  if (options.loader) {
    // Takes every .asi file of the folder, Dashwright.asi among them if it is there. Names given
    // with --load are not loaded separately here, but are still asked for their report at the end.
    for (const std::string& name : LoaderOrder(folder + "scripts\\")) {
      if (!LoadLibraryA((folder + "scripts\\" + name).c_str()))
        return Fail("cannot load scripts\\" + name + " (error " + std::to_string(GetLastError()) +
                    ")");
      std::printf("loaded: %s\n", name.c_str());
    }
  } else if (!options.noPlugin) {
    const std::string plugin = folder + "scripts\\Dashwright.asi";
    // An unknown program's plug-in refuses to load, after its message.
    if (!LoadLibraryA(plugin.c_str()) && story)
      return Fail("cannot load " + plugin + " (error " + std::to_string(GetLastError()) + ")");
    for (const std::string& name : options.extensions)
      if (!LoadLibraryA((folder + "scripts\\" + name).c_str()))
        return Fail("cannot load scripts\\" + name);
  }
  winhost::SettleMessageBoxes(2000);
  // An unknown program's run ends here, without window or device. The code below may therefore
  // rely on host having been laid out.
  if (!story) Leave(winhost::UnexpectedMessageBoxes() ? 3 : 0);

  HWND window = MakeWindow(options.width, options.height);
  if (!window) return Fail("cannot make the window");
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return Fail("Direct3DCreate9 failed");
  D3DPRESENT_PARAMETERS params = PresentParameters(window, options.width, options.height);
  IDirect3DDevice9* device = nullptr;
  HRESULT made = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
  if (FAILED(made)) return Fail("CreateDevice failed: " + std::to_string(made));
  // Held by pointer so that it can be destroyed before a Reset and rebuilt after it: Direct3D 9
  // refuses to reset while default-pool resources are alive.
  auto backdrop = std::make_unique<BackdropSprite>(device);
  if (options.times) CountDraws(device);
  std::vector<double> frameDraws;

  std::vector<double> frameMs;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  imaging::Picture last;
  bool failed = false;
  for (int frame = 1; frame <= options.frames && !failed; ++frame) {
    const DWORD started = GetTickCount();
    PumpMessages();
    // --publish is the number of frames drawn before the device is known: 0 stores it ahead of
    // frame 1, 3 ahead of frame 4. The store is atomic because the plug-in's threads may be
    // reading the address.
    if (frame == options.publish + 1)
      std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(host.devicePointer))
          .store(DeviceAddress(device));
    // Releases come before presses, so a key listed for frames 5 and 6 goes up and down again at
    // frame 6 and counts as two presses.
    AtFrame(options.keys, frame - 1, [&](const std::string& key) {
      SendKey(static_cast<WORD>(std::stoul(key, nullptr, 0)), true);
    });
    AtFrame(options.keys, frame, [&](const std::string& key) {
      SendKey(static_cast<WORD>(std::stoul(key, nullptr, 0)), false);
    });
    AtFrame(options.saves, frame, [&](const std::string& request) {
      if (!Save(folder, request)) failed = Fail("cannot save " + request) != 0;
    });
    AtFrame(options.resets, frame, [&](const std::string& size) {
      // The size was validated with the options, so the result needs no check. params keeps the
      // new size for later resets.
      winhost::ParseSize(size, params.BackBufferWidth, params.BackBufferHeight);
      backdrop.reset();
      RECT rect{0, 0, static_cast<LONG>(params.BackBufferWidth),
                static_cast<LONG>(params.BackBufferHeight)};
      AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
      // Resizes the window ahead of the device, so that client area and back buffer match again.
      SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOMOVE);
      HRESULT reset;
      if (host.reset) {
        // The host's own site passes the parameters it keeps.
        hostsim::Poke(hostsim::CedarHost::kPresentParameters, params);
        // This call hands back no result, so the device is asked for its state instead: after a
        // failed Reset, TestCooperativeLevel answers with an error.
        host.reset(DeviceAddress(device));
        reset = device->TestCooperativeLevel();
      } else {
        reset = device->Reset(&params);
      }
      if (FAILED(reset)) failed = Fail("Reset failed: " + std::to_string(reset)) != 0;
      backdrop = std::make_unique<BackdropSprite>(device);
    });
    if (failed) break;
    if (!options.script.empty()) {
      // Frame 1 takes row 0, and frames past the end stay on the last row: with 3 rows, frame 5
      // takes min(4, 2) = 2.
      const winhost::ScriptRow& row =
          options.script[std::min<size_t>(frame - 1, options.script.size() - 1)];
      host.setRpm(row.rpm);
      // An empty car cell leaves the name set earlier.
      if (!row.car.empty()) host.setCarName(row.car);
    }
    host.passHudFlags();

    LARGE_INTEGER begin, end;
    // Set to zero here so that the count covers this frame alone. The clock likewise starts after
    // messages, keys and resets, and runs until Present returns.
    draws = 0;
    QueryPerformanceCounter(&begin);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    device->BeginScene();
    if (options.quads) {
      if (!raster_quads::Draw(device)) failed = Fail("cannot draw the raster quads") != 0;
      device->EndScene();
    } else {
      backdrop->Draw(kBackground);
      if (host.endScene)
        host.endScene(DeviceAddress(device));
      else
        device->EndScene();
    }
    // The last frame is always read back, since --out writes it after the loop.
    bool shot = frame == options.frames;
    AtFrame(options.shots, frame, [&](const std::string&) { shot = true; });
    if (shot) {
      // One read serves all the shots of this frame. The picture is moved into last only after
      // they are written.
      imaging::Picture picture;
      if (!ReadBack(device, picture)) failed = Fail("cannot read the frame back") != 0;
      AtFrame(options.shots, frame, [&](const std::string& file) {
        if (!imaging::WritePng(file, picture)) failed = Fail("cannot write " + file) != 0;
      });
      if (frame == options.frames) last = std::move(picture);
    }
    // Must follow the read-back: with D3DSWAPEFFECT_DISCARD the back buffer's content is undefined
    // after Present.
    device->Present(nullptr, nullptr, nullptr, nullptr);
    QueryPerformanceCounter(&end);
    // Ticks to milliseconds: 25,000 ticks at 10,000,000 a second are 2.5 ms.
    frameMs.push_back(1000.0 * (end.QuadPart - begin.QuadPart) / frequency.QuadPart);
    frameDraws.push_back(draws);
    // Stretches the frame to at least --frame-ms; 0 means no wait. The unsigned subtraction stays
    // right when the tick count wraps.
    while (options.frameMs && GetTickCount() - started < static_cast<DWORD>(options.frameMs)) {
      PumpMessages();
      Sleep(1);
    }
  }
  if (!failed && !options.out.empty() && !imaging::WritePng(options.out, last))
    failed = Fail("cannot write " + options.out) != 0;
  if (options.times) {
    // The first frames build the HUD: the steady ones are measured.
    const size_t skip = std::min<size_t>(frameMs.size() / 4, 30);
    std::printf("frame: %.3f ms median of %zu\n",
                Median(std::vector<double>(frameMs.begin() + skip, frameMs.end())),
                frameMs.size() - skip);
    std::printf("draws: %.0f a frame, median, the backdrop's one included\n",
                Median(std::vector<double>(frameDraws.begin() + skip, frameDraws.end())));
  }
  for (const std::string& name : options.extensions) {
    using Report = const char* (*)();
    HMODULE extension = GetModuleHandleA(name.c_str());
    // A plug-in that is not loaded, or that has no ExtensionReport export, prints nothing.
    if (auto report = extension ? reinterpret_cast<Report>(reinterpret_cast<void*>(
                                      GetProcAddress(extension, "ExtensionReport")))
                                : nullptr)
      std::printf("%s\n", report());
  }
  std::printf("window: %p\n", static_cast<void*>(window));
  winhost::SettleMessageBoxes(1000);
  // The backdrop goes before the device it was made with, and the device before the window it
  // presents to.
  backdrop.reset();
  device->Release();
  d3d->Release();
  DestroyWindow(window);
  // An unexpected message box outranks a failure, so a run with both ends with 3.
  Leave(winhost::UnexpectedMessageBoxes() ? 3 : failed ? 1 : 0);
}
