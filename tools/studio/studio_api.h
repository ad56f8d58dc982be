// What the studio page calls in the WebAssembly module. The page owns the
// files (it reads them from the author's folder) and the clock (it decides
// when a frame is drawn); the module holds one stand-in game, as the
// preview does, and answers in plain values or JSON text.
//
// Every declaration stands on one line: the build reads the exports and
// the page's bindings from them.
//
// Strings returned are UTF-8, owned by the module and valid until the next
// call into it. Paths are relative to the game folder, with '/' or '\'
// separators, as the folder picker gives them (for example
// "scripts/Dashwright.ini").
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Forgets every file held so far.
void dw_studio_clear_files();
// Holds one file of the game folder in memory; the module copies `size`
// bytes from `data`. Holding a path again replaces its content.
void dw_studio_put_file(const char* path, const uint8_t* data, size_t size);

// Loads the settings and the HUD they name from the held files, exactly as
// the plug-in does when the game loads it, for a screen of `width` x
// `height`. Telemetry and the virtual clock survive a second open, so a
// reload keeps them. Returns 0 when a HUD is drawn; otherwise non-zero, and
// dw_studio_problems() says why in words. The last good HUD stays in force
// when a reload fails.
int dw_studio_open(int width, int height);

// Sets one telemetry value by its preview name ("rpm", "gear", "car", ...).
// Returns 0, or non-zero for an unknown name or a bad value (then
// dw_studio_problems() names it).
int dw_studio_set(const char* name, const char* value);
// Every preview name with its current value, as a JSON object of strings,
// plus "gearLabel": the gear as the HUD shows it.
const char* dw_studio_telemetry();

// A CSV script in the preview's format, `size` bytes at `data`; frames drawn
// with dw_studio_play_row() take their values from its rows. Returns 0, or non-zero with the
// problem (file and line) in dw_studio_problems().
int dw_studio_load_script(const uint8_t* data, size_t size);
// Replaces the script with the preview's sweep of `frames` rows: the engine
// from 0 past the redline to the end of the loaded HUD's tachometer scale.
// Returns 0, or non-zero for a count outside 1 to 100000.
int dw_studio_sweep(int frames);
// Applies the script's row `row` (the last row holds past the end).
void dw_studio_play_row(int row);
// The number of rows of the loaded script.
int dw_studio_script_rows();
// The milliseconds row `row` asks the clock to advance (its "dt" column),
// or `fallbackMs` when the script has none.
double dw_studio_script_dt(int row, double fallbackMs);

// Moves the virtual clock on by `frameMs` and draws one frame over the
// backdrop. With `outline` non-zero, every element's box and section name is
// drawn over it.
void dw_studio_draw(double frameMs, int outline);
// The frame just drawn: width * height pixels, 4 bytes each in R, G, B, A
// order (ready for ImageData), rows top to bottom, every alpha 255 as the
// screen shows it.
const uint8_t* dw_studio_pixels();
int dw_studio_width();
int dw_studio_height();
// Virtual seconds since the first opening: every frame's `frameMs` added
// up, across openings (each of which is a fresh load of the plug-in).
double dw_studio_seconds();

// The checker's findings for the held folder, a JSON array of strings in
// the checker's "FILE:LINE: severity: message" form.
const char* dw_studio_findings();
// What the plug-in has told the player so far (a texture it could not
// load, a HUD file it did not find) and the studio's own errors, a JSON
// array of strings, each once.
const char* dw_studio_problems();
// The sections whose boxes hold the pixel (x, y), topmost last, as a JSON
// array of {"section", "file", "line", "keys": [{"key", "value", "file",
// "line"}]}.
const char* dw_studio_inspect(int x, int y);
// The sections under the pixel (x, y) of the frame on screen by the pixels
// each draws, not by its box: a JSON array of names, topmost first.
const char* dw_studio_pick(int x, int y);
// The fifteen sections of the HUD in force, in the file's order, as a JSON
// array of {"section", "file", "line" (of its header, 0 without one),
// "enabled", "draws" (any pixel now), "box" ({left, top, right, bottom} in
// pixels, the measured one, or null), "anchor", "positionX", "positionY",
// "size", "unitPixels" (pixels of one reference unit on this screen)}.
const char* dw_studio_elements();
// Every key of `section` (a HUD section, GENERAL or HAZEL) from the key
// table, as studio_keys.h describes, read from the file it is read from.
const char* dw_studio_keys(const char* section);
// Gives `key` of `section` the text `value` in the held file the section is
// read from (the settings for GENERAL and HAZEL, the HUD file in force
// otherwise), changing that line only, as an author would by hand. Returns
// a JSON object {"file", "line", "error"}; the error is empty when the
// edit was made. The HUD drawn changes at the next dw_studio_open.
const char* dw_studio_edit(const char* section, const char* key, const char* value);
// The held file's bytes, and their count (-1 when the path is not held).
const uint8_t* dw_studio_file(const char* path);
int dw_studio_file_size(const char* path);
// A held image file (a texture of the HUD) as D3DX reads it, shrunk to
// `side` x `side` pixels for a thumbnail, R, G, B, A, rows top to bottom;
// null when it is no image the plug-in could load or no HUD is open.
const uint8_t* dw_studio_thumbnail(const char* path, int side);
// The held files whose change changes the picture (settings, the HUD file
// in force, its textures), a JSON array of paths.
const char* dw_studio_watched();

// HUD packages, read and written by the checker's own code.
// Reads a package: its files as installed beside the default settings,
// for the page to hold and open as a folder. Returns how many, or -1 with
// the one line that refuses it in dw_studio_package_error().
int dw_studio_read_package(const uint8_t* data, size_t size);
// The path, bytes and size of file `index` of the package read last.
const char* dw_studio_package_path(int index);
const uint8_t* dw_studio_package_data(int index);
int dw_studio_package_size(int index);
// The car of a package of a car's own HUD; empty for another.
const char* dw_studio_package_car();
const char* dw_studio_package_error();
// Writes the HUD in force as a package, as dashwright-check --pack does:
// its size in bytes, or 0 with the reason in dw_studio_package_error().
// Drawing its preview starts the plug-in afresh on the same files; the
// telemetry and the clock carry on.
int dw_studio_export_package();
const uint8_t* dw_studio_export_data();
// The file name to offer: the HUD's folder name (or the car's) and ".zip".
const char* dw_studio_export_name();
}
