// The disk side of recordings: rows collect in large blocks, which a thread
// of ours appends to each recording's file, so that the frame never waits
// for the disk. Written blocks go back to a small pool for the next rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system.h"

// Where recordings go, relative to the game's folder.
inline constexpr char kRecordingFolder[] = "scripts\\Dashwright-recordings";
inline constexpr size_t kRecordingBlockBytes = 256 * 1024;

// One recording's file, opened by the writer when it writes the first block.
struct RecordingFile;

struct RecordingBlock {
  RecordingBlock* next = nullptr;
  RecordingFile* file = nullptr;
  // The recording's last block: its file is closed once it is written.
  bool closes = false;
  size_t used = 0;
  char bytes[kRecordingBlockBytes];
};

// A new recording, written to kRecordingFolder\<baseName>.csv, or to
// <baseName>-2.csv, -3... when that name is taken (a second recording in the
// same second). Starts the writer thread when none runs; null when no
// thread can be started (a platform without threads) or memory is short.
// The recording ends with a block handed over with `closes` set.
RecordingFile* BeginRecordingFile(const char* baseName);
// An empty block from the pool, or a new one; null when memory is short.
RecordingBlock* TakeRecordingBlock();
// Back to the pool, unwritten.
void ReturnRecordingBlock(RecordingBlock* block);
// Queues a block behind those handed over before and wakes the writer.
void HandOverRecordingBlock(RecordingBlock* block);

// Whether `file`'s recording could not be written (the disk is full, the
// folder read-only): its remaining blocks are dropped. Read without waiting;
// `error` is the system's reason.
bool RecordingFailed(const RecordingFile* file, DWORD& error);

// Writes on the calling thread whatever the writer has not written yet, in
// order, and returns when every block handed over is written or dropped:
// the game's unload, and tests.
void WriteHandedOverBlocks();
