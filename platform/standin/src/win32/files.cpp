// File reading through Windows paths of the simulated game.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "handles.h"
#include "standin/control.h"
#include "standin/src/host_files.h"
#include "standin/src/process.h"

namespace {

// A file on the disk is read as it is when read, as a Windows handle reads
// it; a held file's content is the one it had when opened.
struct File : standin::KernelObject {
  explicit File(int fd_) : fd(fd_) {}
  explicit File(standin::FileBytes held_) : held(std::move(held_)) {}
  ~File() override {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
  standin::FileBytes held;
  size_t offset = 0;
};

File* FileOf(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  return dynamic_cast<File*>(static_cast<standin::KernelObject*>(handle));
}

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES attributes, DWORD creation, DWORD flags,
                          HANDLE templateFile) {
  // The plug-in only ever opens existing files for reading.
  if (!fileName || access != GENERIC_READ || creation != OPEN_EXISTING) return INVALID_HANDLE_VALUE;
  std::string host = standin::OpenableHostPath(fileName);
  if (host.empty()) return INVALID_HANDLE_VALUE;
  if (standin::FileBytes held; standin::FindHeld(host, held)) {
    if (!held) return INVALID_HANDLE_VALUE;
    return static_cast<standin::KernelObject*>(new File(std::move(held)));
  }
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  return static_cast<standin::KernelObject*>(new File(fd));
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read,
                     LPOVERLAPPED overlapped) {
  File* f = FileOf(file);
  if (read) *read = 0;
  if (!f || overlapped) return FALSE;
  DWORD total = 0;
  if (f->held) {
    total = static_cast<DWORD>(std::min<size_t>(toRead, f->held->size() - f->offset));
    std::memcpy(buffer, f->held->data() + f->offset, total);
    f->offset += total;
  }
  while (!f->held && total < toRead) {
    ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + total, toRead - total);
    if (n < 0) return FALSE;
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (read) *read = total;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  File* f = FileOf(file);
  if (!f) return INVALID_FILE_SIZE;
  uint64_t size = 0;
  if (f->held) {
    size = f->held->size();
  } else {
    struct stat st;
    if (fstat(f->fd, &st) != 0) return INVALID_FILE_SIZE;
    size = static_cast<uint64_t>(st.st_size);
  }
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size);
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return FALSE;
  delete static_cast<standin::KernelObject*>(handle);
  return TRUE;
}
