// Reloading on save: while the settings switch AutoReload on, a watcher
// thread looks once a second at the files the last load read (the settings
// file, the HUD file in force, every texture loaded) and asks for a reload
// once a change has settled, that is once every watched file looks the same
// in two checks in a row, so that a file still being written is never read
// half. The frame driver reloads as the reload key would.
#pragma once

#include <atomic>
#include <cstdint>

// Raised by the watcher; the render thread only reads and clears it.
extern std::atomic<bool> autoReloadDue;

// Whether a reload is due; clears the request. One relaxed load while none
// is.
inline bool TakeAutoReload() {
  return autoReloadDue.load(std::memory_order_relaxed) && autoReloadDue.exchange(false);
}

// Called by the frame driver after each load of the configuration
// (`configRead`) and after each HUD build: starts or stops the watcher as
// hudConfig.AutoReload says, and hands it the files just read, each with its
// state now. After a build alone the settings and HUD files keep the state
// they had when the configuration was read, so that a save made since is
// still seen. Without threads (the studio's WebAssembly build) nothing is
// watched.
void WatchLoadedFiles(bool configRead);

// Lets the watcher go: it ends at its next wake-up. Nothing is watched
// afterwards until WatchLoadedFiles starts a watcher again.
void StopAutoReload();
bool AutoReloadWatching();

// For a caller that moves a simulated clock: the checks made so far, and a
// wake-up of the watcher before its timeout, after which it checks if the
// clock says a second has passed since its last check.
uint32_t AutoReloadChecks();
void WakeAutoReload();
