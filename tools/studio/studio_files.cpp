/*
 * Brings paths to one spelling and writes the held files to disk, below a folder that is emptied
 * first.
 */
#include "studio_files.h"

#include <filesystem>
#include <fstream>

std::string NormalPath(const std::string& path) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    // One ".." rejects the whole path, even a/../b, which would stay inside the folder.
    if (part == "..") return {};
    if (!part.empty() && part != ".") out += (out.empty() ? "" : "/") + part;
    start = end + 1;
  }
  return out;
}

bool WriteStudioFolder(const std::string& folder, const StudioFiles& files) {
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  for (const auto& [path, content] : files) {
    const std::filesystem::path file = std::filesystem::path(folder) / path;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Each create_directories call resets error, so it is tested for every file. A failed open or
    // write leaves the stream failed, which flush then reports.
    if (error || !out.flush()) return false;
  }
  return true;
}

void RemoveStudioFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
