// The line under a contact sheet's tile: the frame's number (from 1), its
// virtual time, the engine speed, speed and gear, and whatever else the
// script sets. The gear is written as the HUD's gear digit shows it, not in
// the game's numbering.
#pragma once

#include <string>

#include "scripted_game.h"
#include "telemetry_script.h"

// What the gear digit shows in cell `cell` of its strip (GearCell's
// answer): cells 1 to 10 hold the digits 0 to 9, 11 N and 12 R; "-" for
// no cell, when nothing is drawn.
std::string GearShown(int cell);

// `gearCell` is the cell the HUD's gear digit draws for the frame.
std::string FrameLabel(int frame, double seconds, const ScriptedGame& game,
                       const TelemetryScript& script, int gearCell);
