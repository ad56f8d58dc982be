// Recording a drive: while on, every drawn frame's telemetry becomes one
// row of a CSV file in the preview's script format. The frame only copies
// its row into memory taken in large blocks; the writer thread
// (recording_writer.h) puts them on the disk.
#pragma once

#include <cstdint>
#include <string>

struct RecordingLimits {
  int64_t nanoseconds = int64_t{30} * 60 * 1'000'000'000;  // of frame time
  uint64_t bytes = uint64_t{64} << 20;                     // of the file
};
// A recording stops by itself before a row would pass either limit.
extern RecordingLimits recordingLimits;

// Why the latest recording is no longer running.
enum class RecordingEnd {
  kNone,  // none has ended, or it was stopped by the key
  kTimeLimit,
  kSizeLimit,
  kWriteFailed,  // the file could not be made or written
  kUnavailable,  // no writer thread could be started, or memory was short
};

// While recording, the frame driver hands each drawn frame over.
extern bool recording;

// Starts a recording, or stops the one running (the record key).
void ToggleRecording();
// Adds the current frame's row; `frameNanoseconds` is the time since the
// frame before, as the frame driver measured it.
void RecordFrame(int64_t frameNanoseconds);
// Hands what the running recording holds to the writer (a device reset, a
// reload); the recording goes on.
void FlushRecording();
// Stops the running recording, if any, and writes everything recorded on
// the calling thread: the game is closing.
void FinishRecordings();

// Frame time recorded so far by the running recording.
int64_t RecordedNanoseconds();
RecordingEnd LastRecordingEnd();
// The overlay's line: "REC m:ss" while recording, why the latest recording
// ended when that was not the key; empty otherwise.
std::string RecordingStatus();
