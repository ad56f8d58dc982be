// The host side of the simulated game's files: the disk, or folders held in
// memory, where fuzzing puts thousands of games a second without writing one.
#include "standin/src/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "standin/control.h"

namespace standin {
namespace {

// Folders as one spelling: single slashes, none at the end.
std::string Normal(const std::string& path) {
  if (path.find("//") == std::string::npos && (path.size() <= 1 || path.back() != '/')) return path;
  std::string out;
  out.reserve(path.size());
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool Within(const std::string& path, const std::string& folder) {
  return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string Parent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

struct HeldFolders {
  std::mutex mutex;
  std::vector<std::string> roots;
  // Every folder below a root (null content), the roots included, and every
  // file, by their normal host paths.
  std::map<std::string, FileBytes> entries;

  bool Holds(const std::string& path) const {
    for (const std::string& root : roots)
      if (Within(path, root)) return true;
    return false;
  }
  bool IsFolder(const std::string& path) const {
    auto it = entries.find(path);
    return it != entries.end() && !it->second;
  }

  // The entry of a held folder whose name matches without regard to case.
  std::string FindIgnoringCase(const std::string& folder, const std::string& name) const {
    std::string prefix = folder + "/";
    for (auto it = entries.lower_bound(prefix); it != entries.end(); ++it) {
      if (it->first.compare(0, prefix.size(), prefix) != 0) break;
      const char* rest = it->first.c_str() + prefix.size();
      if (!std::strchr(rest, '/') && strcasecmp(rest, name.c_str()) == 0) return it->first;
    }
    return {};
  }
};

HeldFolders& Held() {
  static HeldFolders held;
  return held;
}

std::string FindOnDisk(const std::string& folder, const std::string& name) {
  struct stat st;
  std::string exact = folder + "/" + name;
  if (stat(exact.c_str(), &st) == 0) return exact;
  if (DIR* dir = opendir(folder.c_str())) {
    std::string found;
    while (dirent* entry = readdir(dir)) {
      if (strcasecmp(entry->d_name, name.c_str()) == 0) {
        found = folder + "/" + entry->d_name;
        break;
      }
    }
    closedir(dir);
    if (!found.empty()) return found;
  }
  return exact;
}

FileBytes ReadFromDisk(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  auto bytes = std::make_shared<std::string>();
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) bytes->reserve(static_cast<size_t>(st.st_size));
  char chunk[64 * 1024];
  while (ok) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return ok ? bytes : nullptr;
}

}  // namespace

std::string FindHostEntry(const std::string& folder, const std::string& name) {
  HeldFolders& held = Held();
  {
    std::lock_guard<std::mutex> lock(held.mutex);
    std::string normalFolder = Normal(folder);
    std::string exact = normalFolder + "/" + name;
    if (held.Holds(exact)) {
      if (held.entries.count(exact)) return exact;
      std::string found = held.FindIgnoringCase(normalFolder, name);
      return found.empty() ? exact : found;
    }
  }
  return FindOnDisk(folder, name);
}

bool FindHeld(const std::string& hostPath, FileBytes& content) {
  HeldFolders& held = Held();
  std::lock_guard<std::mutex> lock(held.mutex);
  std::string path = Normal(hostPath);
  if (!held.Holds(path)) return false;
  auto it = held.entries.find(path);
  content = it == held.entries.end() ? nullptr : it->second;
  return true;
}

FileBytes ReadHostFile(const std::string& hostPath) {
  FileBytes content;
  return FindHeld(hostPath, content) ? content : ReadFromDisk(hostPath);
}

void ForgetHeldFolders() {
  HeldFolders& held = Held();
  std::lock_guard<std::mutex> lock(held.mutex);
  held.roots.clear();
  held.entries.clear();
}

void HoldFolderInMemory(const std::string& hostFolder) {
  HeldFolders& held = Held();
  std::lock_guard<std::mutex> lock(held.mutex);
  std::string root = Normal(hostFolder);
  if (held.Holds(root)) return;
  held.roots.push_back(root);
  held.entries[root] = nullptr;
}

bool HoldFile(const std::string& hostPath, std::string_view content) {
  HeldFolders& held = Held();
  std::lock_guard<std::mutex> lock(held.mutex);
  std::string path = Normal(hostPath);
  if (!held.Holds(path) || held.IsFolder(path)) return false;
  std::vector<std::string> missing;
  for (std::string folder = Parent(path); !held.IsFolder(folder); folder = Parent(folder)) {
    if (held.entries.count(folder)) return false;
    missing.push_back(folder);
  }
  for (const std::string& folder : missing) held.entries[folder] = nullptr;
  held.entries[path] = std::make_shared<const std::string>(content);
  return true;
}

std::optional<std::string> HeldFile(const std::string& hostPath) {
  HeldFolders& held = Held();
  std::lock_guard<std::mutex> lock(held.mutex);
  auto it = held.entries.find(Normal(hostPath));
  if (it == held.entries.end() || !it->second) return std::nullopt;
  return *it->second;
}

}  // namespace standin
