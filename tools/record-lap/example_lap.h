// The example drive that ships with the plug-in: a short lap of the
// stand-in game (idle, a launch, shifts up through the gears with a shot of
// nitrous, lifting off and a shift down), recorded by the plug-in's own
// recorder through the frame driver, as a player's drive is. The lap is
// made of exact arithmetic only, so that every build writes the same bytes.
#pragma once

#include <string>

#include "scripted_game.h"

// The key the lap's settings give RecordKey (F8).
constexpr int kLapRecordKey = 0x77;
// Frames of the lap, about 14 seconds at 60 frames a second.
constexpr int kLapFrames = 840;

// Milliseconds lap frame `frame` (from 0) takes since the frame before: a
// game at 60 frames a second, with jitter and a stutter now and then.
double LapFrameMs(int frame);

// Sets on `game` the telemetry `seconds` into the lap, over the values that
// hold for the whole lap (the redline, the car's equipment, its name).
void SetLapTelemetry(double seconds, ScriptedGame& game);

// Drives the lap in a game folder of the sample HUD with RecordKey set,
// pressing the key before the lap's first frame and after its last, and
// copies the recording the plug-in wrote to `path`. False with a message
// when the recording is missing or cannot be copied.
bool RecordExampleLap(const std::string& path, std::string& error);
