// File reading through Windows paths of the simulated game.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "handles.h"
#include "standin/control.h"

namespace {

struct File : standin::KernelObject {
  explicit File(int fd_) : fd(fd_) {}
  ~File() override { close(fd); }
  int fd;
};

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES attributes, DWORD creation, DWORD flags,
                          HANDLE templateFile) {
  // The plug-in only ever opens existing files for reading.
  if (!fileName || access != GENERIC_READ || creation != OPEN_EXISTING) return INVALID_HANDLE_VALUE;
  std::string host = standin::HostPath(fileName);
  if (host.empty()) return INVALID_HANDLE_VALUE;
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
  auto* f = dynamic_cast<File*>(static_cast<standin::KernelObject*>(file));
  if (read) *read = 0;
  if (!f || file == INVALID_HANDLE_VALUE || overlapped) return FALSE;
  DWORD total = 0;
  while (total < toRead) {
    ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + total, toRead - total);
    if (n < 0) return FALSE;
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (read) *read = total;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  auto* f = dynamic_cast<File*>(static_cast<standin::KernelObject*>(file));
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) return INVALID_FILE_SIZE;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size);
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return FALSE;
  delete static_cast<standin::KernelObject*>(handle);
  return TRUE;
}
