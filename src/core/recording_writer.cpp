#include "core/recording_writer.h"

#include <atomic>
#include <cstdio>
#include <new>

struct RecordingFile {
  char baseName[32] = {};
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::atomic<bool> failed{false};
  std::atomic<DWORD> error{ERROR_SUCCESS};
};

namespace {

// Written blocks kept for the next rows; more are freed.
constexpr int kPooledBlocks = 4;
// Names tried for one second's recordings: <base>.csv, then -2 to -99.
constexpr int kNameSuffixes = 99;

// `queue` guards the lists and counts, held for a few instructions only;
// `writing` is held by whoever writes blocks (the writer thread, or a
// thread finishing the writing itself), so that blocks reach the file in
// order. The frame takes only `queue`.
CRITICAL_SECTION queue;
CRITICAL_SECTION writing;
HANDLE wake = nullptr;
bool initialised = false;

RecordingBlock* queuedFirst = nullptr;
RecordingBlock* queuedLast = nullptr;
RecordingBlock* pool = nullptr;
int pooled = 0;
// Recordings whose last block is not written yet; the writer ends when
// there are none and nothing is queued.
int openRecordings = 0;
bool writerRunning = false;

bool Initialise() {
  if (initialised) return true;
  wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!wake) return false;
  InitializeCriticalSection(&queue);
  InitializeCriticalSection(&writing);
  initialised = true;
  return true;
}

void Fail(RecordingFile* file, DWORD error) {
  if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
  file->handle = INVALID_HANDLE_VALUE;
  file->error = error;
  file->failed = true;
}

// The folder is made when missing. When there is still no folder for the
// file, the reason is the folder's.
void Open(RecordingFile* file) {
  const DWORD folderError =
      CreateDirectoryA(kRecordingFolder, nullptr) ? ERROR_SUCCESS : GetLastError();
  char path[MAX_PATH];
  for (int suffix = 1; suffix <= kNameSuffixes; ++suffix) {
    if (suffix == 1)
      std::snprintf(path, sizeof path, "%s\\%s.csv", kRecordingFolder, file->baseName);
    else
      std::snprintf(path, sizeof path, "%s\\%s-%d.csv", kRecordingFolder, file->baseName, suffix);
    file->handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file->handle != INVALID_HANDLE_VALUE) return;
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  const DWORD error = GetLastError();
  Fail(file, error == ERROR_PATH_NOT_FOUND && folderError != ERROR_ALREADY_EXISTS &&
                     folderError != ERROR_SUCCESS
                 ? folderError
                 : error);
}

void Write(RecordingBlock* block) {
  RecordingFile* file = block->file;
  if (!file->failed) {
    if (file->handle == INVALID_HANDLE_VALUE) Open(file);
    DWORD written = 0;
    if (!file->failed && block->used &&
        (!WriteFile(file->handle, block->bytes, static_cast<DWORD>(block->used), &written,
                    nullptr) ||
         written != block->used))
      Fail(file, GetLastError());
  }
  if (block->closes && file->handle != INVALID_HANDLE_VALUE) {
    CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
  }
}

// Under `writing`.
void WriteQueued() {
  for (;;) {
    EnterCriticalSection(&queue);
    RecordingBlock* block = queuedFirst;
    if (block) {
      queuedFirst = block->next;
      if (!queuedFirst) queuedLast = nullptr;
    }
    LeaveCriticalSection(&queue);
    if (!block) return;
    Write(block);
    RecordingFile* const closed = block->closes ? block->file : nullptr;
    ReturnRecordingBlock(block);
    if (closed) {
      EnterCriticalSection(&queue);
      --openRecordings;
      LeaveCriticalSection(&queue);
      delete closed;
    }
  }
}

DWORD WINAPI WriterThread(LPVOID) {
  for (;;) {
    WaitForSingleObject(wake, INFINITE);
    EnterCriticalSection(&writing);
    WriteQueued();
    LeaveCriticalSection(&writing);
    EnterCriticalSection(&queue);
    const bool done = openRecordings == 0 && !queuedFirst;
    if (done) writerRunning = false;
    LeaveCriticalSection(&queue);
    if (done) return 0;
  }
}

}  // namespace

RecordingFile* BeginRecordingFile(const char* baseName) {
  if (!Initialise()) return nullptr;
  RecordingFile* file = new (std::nothrow) RecordingFile;
  if (!file) return nullptr;
  std::snprintf(file->baseName, sizeof file->baseName, "%s", baseName);
  EnterCriticalSection(&queue);
  bool running = writerRunning;
  if (!running) {
    if (HANDLE thread = CreateThread(nullptr, 0, &WriterThread, nullptr, 0, nullptr)) {
      CloseHandle(thread);
      running = writerRunning = true;
    }
  }
  if (running) ++openRecordings;
  LeaveCriticalSection(&queue);
  if (running) return file;
  delete file;
  return nullptr;
}

RecordingBlock* TakeRecordingBlock() {
  RecordingBlock* block = nullptr;
  if (initialised) {
    EnterCriticalSection(&queue);
    if (pool) {
      block = pool;
      pool = block->next;
      --pooled;
    }
    LeaveCriticalSection(&queue);
  }
  if (!block) return new (std::nothrow) RecordingBlock;
  block->next = nullptr;
  block->file = nullptr;
  block->closes = false;
  block->used = 0;
  return block;
}

void ReturnRecordingBlock(RecordingBlock* block) {
  if (!initialised) {
    delete block;
    return;
  }
  EnterCriticalSection(&queue);
  const bool keep = pooled < kPooledBlocks;
  if (keep) {
    block->next = pool;
    pool = block;
    ++pooled;
  }
  LeaveCriticalSection(&queue);
  if (!keep) delete block;
}

void HandOverRecordingBlock(RecordingBlock* block) {
  block->next = nullptr;
  EnterCriticalSection(&queue);
  if (queuedLast)
    queuedLast->next = block;
  else
    queuedFirst = block;
  queuedLast = block;
  LeaveCriticalSection(&queue);
  SetEvent(wake);
}

bool RecordingFailed(const RecordingFile* file, DWORD& error) {
  if (!file->failed) return false;
  error = file->error;
  return true;
}

void WriteHandedOverBlocks() {
  if (!initialised) return;
  EnterCriticalSection(&writing);
  WriteQueued();
  LeaveCriticalSection(&writing);
}
