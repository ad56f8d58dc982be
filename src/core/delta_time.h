#pragma once

// Seconds between the two latest drawn frames (whole milliseconds / 1000);
// 0 until the first drawn frame. Written by the frame driver only.
extern float deltaTime;
