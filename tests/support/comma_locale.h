// A C locale whose decimal separator is a comma, as some games set one.
#pragma once

#include <string>

// Switches LC_NUMERIC to a comma-separator locale for its lifetime,
// compiling one into a temporary folder when the machine has none.
// active() is false when no such locale can be had at all.
class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
  std::string previous_;
};
