// What tests and tools see of the stand-in platform beyond the Win32 /
// Direct3D 9 / D3DX surface itself: the simulated game process, devices
// that draw into a readable back buffer, the call log, live-object counts
// and failure injection. Product code never includes this header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "d3dx9.h"

namespace standin {

// ---- The simulated game process ------------------------------------------

// Forgets everything below: game folder, held files, entry point, loaded modules, keys,
// message boxes, windows, clock, failures, call log and the objects'
// live counts. Tests call it in their set-up.
void ResetProcess();

// The game's folder on this machine and the Windows path the game's
// executable has inside the simulated process. Windows paths under the
// executable's folder, and relative paths, are mapped into `hostFolder`
// (backslashes become slashes, names match without regard to case).
void SetGameFolder(const std::string& hostFolder,
                   const std::string& exeWindowsPath = "C:\\Games\\Racer\\Racer.exe");
// The host path a Windows path maps to; empty when it lies outside the game.
std::string HostPath(const std::string& windowsPath);

// Holds the folder `hostFolder` of this machine, and everything below it, in
// memory: from then on the file functions and D3DX's file loaders find there
// only the files HoldFile puts, never the disk, by the same rules (names
// match without regard to case, a folder is no file). Fuzzing runs
// thousands of games a second this way. ResetProcess lets go of it.
void HoldFolderInMemory(const std::string& hostFolder);
// Puts a file into a held folder ('/' between folders), replacing one of the
// same name and making the folders on its way. False when `hostPath` lies in
// no held folder, is a folder, or passes through a file.
bool HoldFile(const std::string& hostPath, std::string_view content);
// The content of a held file; none for anything else.
std::optional<std::string> HeldFile(const std::string& hostPath);

// The executable's image as GetModuleHandleA(NULL) returns it: a DOS header
// and a PE header whose AddressOfEntryPoint tests choose.
void SetEntryPoint(uint32_t addressOfEntryPoint);
// Makes GetModuleHandleA(NULL) return `base` instead: an image whose headers
// the test has written there itself (a simulated host executable, at its
// preferred base or relocated). Null goes back to the built-in image.
void SetExecutableImage(const void* base);

// Modules that GetModuleHandleA finds besides the executable (e.g. "d3d9.dll").
void SetModuleLoaded(const std::string& name, bool loaded);

// GetAsyncKeyState: a press sets bit 0 of the next answer for that key.
void PressKey(int virtualKey);

struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  unsigned style;
};
const std::vector<MessageBoxCall>& MessageBoxes();
// Whether each message box's caption and text also go to stderr (they do
// until a reset); a tool that reports the boxes itself turns it off.
void EchoMessageBoxes(bool echo);

// A simulated window whose procedure SetWindowLongA(GWL_WNDPROC) replaces.
HWND CreateTestWindow(WNDPROC procedure);
LRESULT SendTestMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The performance counter (1 GHz). By default it follows the real monotonic
// clock; a manual clock only moves when told to, and Sleep then moves it on
// to the sleeper's wake-up time at once (threads sleeping side by side share
// that time rather than add theirs up).
void UseManualClock(bool manual);
void AdvanceClock(int64_t nanoseconds);
uint64_t TotalSleptMilliseconds();
// Returns once the manual clock reads at least `nanoseconds`, without moving
// it: a thread playing the game waits for time that others' sleeps pass.
// After 10 s of the real clock without that, it throws std::runtime_error.
void WaitForClock(int64_t nanoseconds);

// Waits for every thread started with CreateThread to end; one still running
// after 10 s of the real clock, or of the manual clock while it runs, is let
// go and the join throws std::runtime_error naming it by its start routine.
void JoinThreads();

// GetLocalTime answers `time` from now on; none goes back to this machine's
// local time, as ResetProcess does.
void SetLocalTime(std::optional<SYSTEMTIME> time);

// The disk fills up: WriteFile writes `bytes` more bytes in all, then fails
// every write that does not fit with ERROR_DISK_FULL, writing none of it,
// as Windows does. None: room for everything again. A folder made read-only
// (a Windows path of the game, as the plug-in names it) refuses the files
// and folders made in it with ERROR_ACCESS_DENIED. ResetProcess undoes both.
void LimitDiskSpace(std::optional<uint64_t> bytes);
void SetFolderReadOnly(const std::string& windowsPath, bool readOnly);

// Makes the next `times` calls of a platform function fail, by its Win32 or
// D3DX name: "D3DXCreateSprite", "D3DXGetImageInfoFromFileA",
// "D3DXCreateTextureFromFileA", "D3DXCreateFontA", "CreateTexture",
// "LockRect", "GetLevelDesc", "SetWindowLongA", "VirtualProtect",
// "CreateThread".
void FailNext(const std::string& function, int times = 1);
// Consumes one pending failure of `function`; used by the stand-in itself.
bool TakeFailure(const char* function);

// ---- Devices -------------------------------------------------------------

// A device drawing into an A8R8G8B8 back buffer of the given size (the
// viewport covers all of it), cleared to opaque black.
IDirect3DDevice9* CreateDevice(unsigned width, unsigned height, HWND focusWindow = nullptr);
void DestroyDevice(IDirect3DDevice9* device);

uint32_t Pixel(IDirect3DDevice9* device, int x, int y);
// The back buffer itself, row after row with nothing between them, for
// readers of whole frames.
const uint32_t* BackBufferPixels(IDirect3DDevice9* device);
unsigned BackBufferWidth(IDirect3DDevice9* device);
unsigned BackBufferHeight(IDirect3DDevice9* device);
bool SavePng(IDirect3DDevice9* device, const std::string& path);

// Extra bytes at the end of every row of textures created from now on, so
// that a lock's pitch exceeds 4 × width.
void SetTexturePitchPadding(unsigned bytes);

// Level-0 texel of a texture, and the file it was loaded from (empty for
// textures made with CreateTexture).
uint32_t TexturePixel(IDirect3DTexture9* texture, unsigned x, unsigned y);
std::string TextureSourceFile(IDirect3DTexture9* texture);

// ---- Observation ---------------------------------------------------------

// One device, texture, sprite, font or D3DX call: its name ("SetRenderState",
// "D3DXCreateTextureFromFileA", "ID3DXSprite::Draw", "ID3DXFont::DrawTextA"
// ...), its integer arguments in order, and its text argument if any.
struct Call {
  std::string name;
  std::vector<int64_t> args;
  std::string text;
};
const std::vector<Call>& CallLog();
void ClearCallLog();
// The calls of one name, in order.
std::vector<Call> CallsNamed(const std::string& name);

struct LiveObjects {
  int textures;
  int sprites;
  int fonts;
  int surfaces;
  friend bool operator==(const LiveObjects&, const LiveObjects&) = default;
};
LiveObjects Live();
// Release calls on objects whose count had already dropped to zero.
int OverReleases();

// For benchmarks of the code that draws: with rasterisation off, draw calls
// are checked and counted as ever but no pixel is touched; with the call
// log off, no call is logged, nor formatted for the log. ResetProcess turns
// both on again.
void SetRasterization(bool on);
void SetCallLog(bool on);

}  // namespace standin
