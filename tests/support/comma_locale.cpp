#include "support/comma_locale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool UsesComma() { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; }

bool TryLocales() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
    if (std::setlocale(LC_NUMERIC, name) && UsesComma()) return true;
  return false;
}

// Builds de_DE into a private folder with localedef and points LOCPATH at it.
bool CompileLocale() {
  static bool tried = false, ok = false;
  if (tried) return ok;
  tried = true;
  char folder[] = "/tmp/dw-locale-XXXXXX";
  if (!mkdtemp(folder)) return false;
  std::string command = std::string("localedef -i de_DE -f UTF-8 ") + folder +
                        "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(command.c_str()) == -1) return false;
  setenv("LOCPATH", folder, 1);
  ok = TryLocales();
  return ok;
}

}  // namespace

CommaLocale::CommaLocale() {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  previous_ = current ? current : "C";
  active_ = TryLocales() || CompileLocale();
  if (!active_) std::setlocale(LC_NUMERIC, previous_.c_str());
}

CommaLocale::~CommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
