// File reading and writing through Windows paths of the simulated game.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "handles.h"
#include "standin/control.h"
#include "standin/src/host_files.h"
#include "standin/src/process.h"

namespace {

// A file on the disk is read as it is when read, as a Windows handle reads
// it; a held file's content is the one it had when opened.
struct File : standin::KernelObject {
  File(int fd_, bool writable_) : fd(fd_), writable(writable_) {}
  explicit File(standin::FileBytes held_) : held(std::move(held_)) {}
  ~File() override {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
  bool writable = false;
  standin::FileBytes held;
  size_t offset = 0;
};

File* FileOf(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  return dynamic_cast<File*>(static_cast<standin::KernelObject*>(handle));
}

// The disk's room and the folders made read-only (host paths).
struct Disk {
  std::mutex mutex;
  std::optional<uint64_t> room;
  std::set<std::string> readOnly;
};

Disk& TheDisk() {
  static Disk disk;
  return disk;
}

std::string ParentFolder(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? std::string() : hostPath.substr(0, slash);
}

bool IsReadOnlyFolder(const std::string& hostFolder) {
  std::lock_guard<std::mutex> lock(TheDisk().mutex);
  return TheDisk().readOnly.count(hostFolder) != 0;
}

bool IsFolder(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where a new file or folder named `windowsPath` would go; empty, with the
// thread's error set, when Windows would refuse to make it there. Folders
// held in memory are read only.
std::string CreatableHostPath(const char* windowsPath) {
  std::string host = standin::OpenableHostPath(windowsPath);
  if (host.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return {};
  }
  if (standin::FileBytes held; standin::FindHeld(host, held)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return {};
  }
  const std::string parent = ParentFolder(host);
  if (!IsFolder(parent)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return {};
  }
  if (IsReadOnlyFolder(parent)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return {};
  }
  return host;
}

// A new file (CREATE_NEW) or an emptied one (CREATE_ALWAYS), for writing.
HANDLE CreateForWriting(const char* fileName, DWORD creation) {
  const std::string host = CreatableHostPath(fileName);
  if (host.empty()) return INVALID_HANDLE_VALUE;
  const bool existed = access(host.c_str(), F_OK) == 0;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (creation == CREATE_NEW ? O_EXCL : O_TRUNC);
  const int fd = open(host.c_str(), flags, 0644);
  if (fd < 0) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return static_cast<standin::KernelObject*>(new File(fd, true));
}

}  // namespace

namespace standin {

void LimitDiskSpace(std::optional<uint64_t> bytes) {
  std::lock_guard<std::mutex> lock(TheDisk().mutex);
  TheDisk().room = bytes;
}

void ResetDisk() {
  std::lock_guard<std::mutex> lock(TheDisk().mutex);
  TheDisk().room.reset();
  TheDisk().readOnly.clear();
}

void SetFolderReadOnly(const std::string& windowsPath, bool readOnly) {
  const std::string host = HostPath(windowsPath);
  std::lock_guard<std::mutex> lock(TheDisk().mutex);
  if (readOnly)
    TheDisk().readOnly.insert(host);
  else
    TheDisk().readOnly.erase(host);
}

}  // namespace standin

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES attributes, DWORD creation, DWORD flags,
                          HANDLE templateFile) {
  // The plug-in opens existing files for reading, and makes new ones for
  // writing.
  if (fileName && access == GENERIC_WRITE && (creation == CREATE_NEW || creation == CREATE_ALWAYS))
    return CreateForWriting(fileName, creation);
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
  return static_cast<standin::KernelObject*>(new File(fd, false));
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

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                      LPOVERLAPPED overlapped) {
  File* f = FileOf(file);
  if (written) *written = 0;
  if (!f || overlapped) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!f->writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(TheDisk().mutex);
    if (TheDisk().room) {
      if (*TheDisk().room < toWrite) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
      }
      *TheDisk().room -= toWrite;
    }
  }
  DWORD total = 0;
  while (total < toWrite) {
    const ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + total, toWrite - total);
    if (n < 0) {
      SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
      if (written) *written = total;
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (written) *written = total;
  return TRUE;
}

// A name already taken is reported as such before any refusal to write.
BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (const std::string existing = standin::OpenableHostPath(pathName);
      !existing.empty() && access(existing.c_str(), F_OK) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  const std::string host = CreatableHostPath(pathName);
  if (host.empty()) return FALSE;
  if (mkdir(host.c_str(), 0755) != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
    return FALSE;
  }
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
