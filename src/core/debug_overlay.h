// Eight lines of raw telemetry and timing in the top-left corner, for HUD
// authors and for judging the HUD's own cost, and a ninth while a recording
// runs ("REC" and its time) or says why it stopped.
#pragma once

#include <string>

#include "system.h"

// Created by the first line drawn after start-up or a release; released by
// the frame driver before a device reset.
extern ID3DXFont* debugFont;

void DrawDebugInfo(int drawTimeUs, IDirect3DDevice9* device);
void DrawDebugLine(std::string text, int line, IDirect3DDevice9* device, D3DCOLOR color);
