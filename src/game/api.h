// The telemetry interface every edition adapter implements, and the one
// adapter of the running game.
#pragma once

#include <string>

#include "system.h"

namespace Game {

// The slot order is fixed: adapters and host patches rely on it.
class Api {
 public:
  virtual IDirect3DDevice9** GetDevicePointerAddress() = 0;  // 0
  virtual void Init() = 0;                                   // 1
  virtual float GetShakeFactor() = 0;                        // 2
  virtual float GetBoost() = 0;                              // 3
  virtual bool HasBoost() = 0;                               // 4
  virtual float GetNos() = 0;                                // 5
  virtual int GetNosCount() = 0;                             // 6
  virtual bool HasNosCount() = 0;                            // 7
  virtual bool HasNos() = 0;                                 // 8
  virtual bool HasSpeedbreaker() = 0;                        // 9
  virtual float GetSpeedbreaker() = 0;                       // 10
  virtual float GetSpeed() = 0;                              // 11
  virtual bool IsCarReady() = 0;                             // 12
  virtual float GetRpm() = 0;                                // 13
  virtual float GetRedline() = 0;                            // 14
  virtual int GetGear() = 0;                                 // 15
  virtual bool IsMetric() = 0;                               // 16
  virtual bool IsInPerfectZone() = 0;                        // 17
  virtual std::string GetCarName() = 0;                      // 18
  // The same name written into `name`, whose storage is reused: the frame
  // driver asks every frame, and a name too long for a string's own buffer
  // must not reach the heap each time.
  virtual void CopyCarName(std::string& name) = 0;  // 19
};

}  // namespace Game

// Set once at start-up, never deleted.
extern Game::Api* CurrentGame;
