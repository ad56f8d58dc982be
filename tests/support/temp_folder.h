// A fresh folder for one test's files, removed with its content afterwards.
#pragma once

#include <string>
#include <string_view>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // Writes `content` to `relative` (with '/' between folders), creating the
  // folders on the way; returns the file's full path.
  std::string Write(const std::string& relative, std::string_view content) const;

 private:
  std::string path_;
};
