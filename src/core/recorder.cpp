#include "core/recorder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/recording_columns.h"
#include "core/recording_writer.h"
#include "system.h"

RecordingLimits recordingLimits;
bool recording = false;

namespace {

RecordingFile* file = nullptr;
// Where the frames' rows go; handed to the writer when full.
RecordingBlock* block = nullptr;
int64_t recordedNanoseconds = 0;
uint64_t recordedBytes = 0;
RecordingEnd lastEnd = RecordingEnd::kNone;
DWORD lastError = ERROR_SUCCESS;
// The car's name as last asked; its storage is reused frame after frame.
std::string carName;

void Stop(RecordingEnd end) {
  block->closes = true;
  HandOverRecordingBlock(block);
  block = nullptr;
  file = nullptr;
  recording = false;
  lastEnd = end;
}

void Start() {
  // The plug-in's exit functions run when the game unloads it (the
  // runtime's process detach): whatever was recorded reaches the file.
  // Registered now, so that it runs before whatever the platform set up
  // earlier is gone.
  [[maybe_unused]] static const bool finishAtExit = std::atexit(&FinishRecordings) == 0;
  lastEnd = RecordingEnd::kUnavailable;
  RecordingBlock* header = TakeRecordingBlock();
  RecordingBlock* rows = TakeRecordingBlock();
  SYSTEMTIME now;
  GetLocalTime(&now);
  char baseName[32];
  std::snprintf(baseName, sizeof baseName, "%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond);
  file = header && rows ? BeginRecordingFile(baseName) : nullptr;
  if (!file) {
    if (header) ReturnRecordingBlock(header);
    if (rows) ReturnRecordingBlock(rows);
    return;
  }
  // The header goes at once, so that a folder that cannot be written is
  // known in the first frames, not when the first block is full.
  header->file = rows->file = file;
  header->used = WriteRecordingHeader(header->bytes);
  HandOverRecordingBlock(header);
  block = rows;
  carName.reserve(MAX_PATH);
  recordedNanoseconds = 0;
  recordedBytes = header->used;
  lastEnd = RecordingEnd::kNone;
  recording = true;
}

}  // namespace

void ToggleRecording() {
  if (recording)
    Stop(RecordingEnd::kNone);
  else
    Start();
}

void RecordFrame(int64_t frameNanoseconds) {
  if (!recording) return;
  if (RecordingFailed(file, lastError)) return Stop(RecordingEnd::kWriteFailed);
  if (recordedNanoseconds + frameNanoseconds > recordingLimits.nanoseconds)
    return Stop(RecordingEnd::kTimeLimit);
  char row[kMaxRecordingLine];
  const size_t length = WriteRecordingRow(row, carName, frameNanoseconds);
  if (recordedBytes + length > recordingLimits.bytes) return Stop(RecordingEnd::kSizeLimit);
  if (block->used + length > kRecordingBlockBytes) {
    RecordingBlock* next = TakeRecordingBlock();
    if (!next) return Stop(RecordingEnd::kUnavailable);
    HandOverRecordingBlock(block);
    block = next;
    block->file = file;
  }
  std::memcpy(block->bytes + block->used, row, length);
  block->used += length;
  recordedBytes += length;
  recordedNanoseconds += frameNanoseconds;
}

void FlushRecording() {
  if (!recording || block->used == 0) return;
  // Without a fresh block the rows stay where they are until the next try.
  RecordingBlock* next = TakeRecordingBlock();
  if (!next) return;
  HandOverRecordingBlock(block);
  block = next;
  block->file = file;
}

void FinishRecordings() {
  if (recording) Stop(RecordingEnd::kNone);
  WriteHandedOverBlocks();
}

int64_t RecordedNanoseconds() { return recording ? recordedNanoseconds : 0; }

RecordingEnd LastRecordingEnd() { return lastEnd; }

std::string RecordingStatus() {
  char text[96];
  switch (recording ? RecordingEnd::kNone : lastEnd) {
    case RecordingEnd::kNone: {
      if (!recording) return {};
      const int64_t seconds = recordedNanoseconds / 1'000'000'000;
      std::snprintf(text, sizeof text, "REC %lld:%02lld", static_cast<long long>(seconds / 60),
                    static_cast<long long>(seconds % 60));
      return text;
    }
    case RecordingEnd::kTimeLimit:
      std::snprintf(text, sizeof text, "REC stopped: %lld minutes recorded",
                    static_cast<long long>(recordingLimits.nanoseconds / 60'000'000'000));
      return text;
    case RecordingEnd::kSizeLimit:
      std::snprintf(text, sizeof text, "REC stopped: %llu MB recorded",
                    static_cast<unsigned long long>(recordingLimits.bytes >> 20));
      return text;
    case RecordingEnd::kUnavailable:
      return "REC unavailable: no writer thread";
    case RecordingEnd::kWriteFailed:
      if (lastError == ERROR_DISK_FULL) return "REC stopped: disk full";
      if (lastError == ERROR_ACCESS_DENIED)
        return std::string("REC stopped: cannot write to ") + kRecordingFolder;
      std::snprintf(text, sizeof text, "REC stopped: write error %lu",
                    static_cast<unsigned long>(lastError));
      return text;
  }
  return {};
}
