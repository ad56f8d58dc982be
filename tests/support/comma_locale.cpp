#include "support/comma_locale.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool UsesComma() { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; }

bool TryLocales() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
    if (std::setlocale(LC_NUMERIC, name) && UsesComma()) return true;
  return false;
}

// Builds de_DE with localedef and points LOCPATH at it. The compiled locale
// is kept in one folder for every test process of this machine: building it
// takes seconds.
bool CompileLocale() {
  static bool tried = false, ok = false;
  if (tried) return ok;
  tried = true;
  const std::string shared = "/tmp/dashwright-comma-locale";
  if (access((shared + "/de_DE.UTF-8").c_str(), F_OK) != 0) {
    char folder[] = "/tmp/dw-locale-XXXXXX";
    if (!mkdtemp(folder)) return false;
    std::string command =
        std::string("localedef -i de_DE -f UTF-8 ") + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return false;
    // Another process may have won the race; either copy is as good.
    if (rename(folder, shared.c_str()) != 0) std::system(("rm -rf " + std::string(folder)).c_str());
  }
  setenv("LOCPATH", shared.c_str(), 1);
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
