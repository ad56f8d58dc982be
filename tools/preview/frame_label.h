// The line under a contact sheet's tile: the frame's number (from 1), its
// virtual time, the engine speed, speed and gear, and whatever else the
// script sets.
#pragma once

#include <string>

#include "scripted_game.h"
#include "telemetry_script.h"

std::string FrameLabel(int frame, double seconds, const ScriptedGame& game,
                       const TelemetryScript& script);
