// msvcrt as the plug-in imports it: cdecl like this build's C library, so
// most functions are the host's own; shims where msvcrt's data layouts or
// numbering differ (FILE array, lconv, locale categories, wchar_t of two
// bytes) or where the runtime's start-up and threads need msvcrt's own
// behaviour.
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "import_table_x86.h"
#include "plugin_host_x86.h"

extern "C" int pehost_setjmp3(void* buffer, int count, ...);
extern "C" void pehost_longjmp(void* buffer, int value);

namespace pehost {
namespace {

// msvcrt's _iob: 20 FILE structures of 32 bytes; the plug-in writes to
// &_iob[1] and &_iob[2].
constexpr size_t kFileSize = 32;
// Only the addresses matter: HostFile compares pointers and nothing here reads the contents, which
// stay zero unless the plug-in writes to them.
alignas(16) uint8_t iob[20 * kFileSize];

// Translates by address: iob itself is stdin, iob + 32 stdout and iob + 64 stderr. Any other
// pointer, even one to a later slot of the array, ends in Unsupported, so a FILE of the host's own
// must not be passed in.
FILE* HostFile(void* file) {
  const auto* bytes = static_cast<uint8_t*>(file);
  if (bytes == iob) return stdin;
  if (bytes == iob + kFileSize) return stdout;
  if (bytes == iob + 2 * kFileSize) return stderr;
  Unsupported("a stdio function on a FILE that is not stdin, stdout or stderr");
}

int __mb_cur_max_value = 1;

int ShimFprintf(void* file, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = std::vfprintf(HostFile(file), format, arguments);
  va_end(arguments);
  return result;
}
int ShimVfprintf(void* file, const char* format, va_list arguments) {
  return std::vfprintf(HostFile(file), format, arguments);
}
int ShimFputc(int c, void* file) { return std::fputc(c, HostFile(file)); }
int ShimFputs(const char* text, void* file) { return std::fputs(text, HostFile(file)); }
size_t ShimFwrite(const void* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, HostFile(file));
}

// Counts 16-bit units up to the zero unit, so a surrogate pair counts as two. The host's wcslen
// would step by its own wider wchar_t and miss the end.
size_t ShimWcslen(const uint16_t* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

char* ShimUltoa(unsigned long value, char* buffer, int radix) {
  if (radix < 2 || radix > 36) {
    buffer[0] = '\0';
    return buffer;
  }
  // Room for the longest result, the 32 binary digits of a 32-bit value. Digits come out lowest
  // first and are then reversed into the buffer: 10 in radix 2 yields 0, 1, 0, 1 and so "1010".
  // The do loop runs once even for 0, which gives "0".
  char digits[33];
  int n = 0;
  do {
    const unsigned d = value % radix;
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    value /= radix;
  } while (value);
  for (int i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
  buffer[n] = '\0';
  return buffer;
}

// msvcrt numbers its categories LC_ALL 0, COLLATE 1, CTYPE 2, MONETARY 3,
// NUMERIC 4, TIME 5.
char* ShimSetlocale(int category, const char* locale) {
  // Indexed by msvcrt's number. Passing that number straight on would pick the wrong category: in
  // glibc's numbering 0 is LC_CTYPE, not LC_ALL.
  static constexpr int kHost[] = {LC_ALL, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
  if (category < 0 || category > 5) return nullptr;
  return std::setlocale(kHost[category], locale);
}

// msvcrt's lconv: the ten strings, then the eight one-byte fields.
struct MsvcrtLconv {
  char* strings[10];
  char bytes[8];
};

MsvcrtLconv* ShimLocaleconv() {
  // Each thread has its own copy, overwritten by its next call. Only the pointers are copied, so
  // the strings stay the host's and are not the caller's to free or change.
  static thread_local MsvcrtLconv result;
  const lconv* host = std::localeconv();
  char* const strings[10] = {host->decimal_point,     host->thousands_sep,
                             host->grouping,          host->int_curr_symbol,
                             host->currency_symbol,   host->mon_decimal_point,
                             host->mon_thousands_sep, host->mon_grouping,
                             host->positive_sign,     host->negative_sign};
  const char bytes[8] = {host->int_frac_digits, host->frac_digits,   host->p_cs_precedes,
                         host->p_sep_by_space,  host->n_cs_precedes, host->n_sep_by_space,
                         host->p_sign_posn,     host->n_sign_posn};
  std::memcpy(result.strings, strings, sizeof strings);
  std::memcpy(result.bytes, bytes, sizeof bytes);
  return &result;
}

// This is the calling thread's own errno, so the pointer must not be kept for use on another
// thread; the values are the host's numbers.
int* ShimErrno() { return &errno; }

using Initializer = void (*)();
// Runs the table in ascending order, end excluded, and skips null entries.
void ShimInitterm(Initializer* begin, Initializer* end) {
  for (; begin < end; ++begin)
    if (*begin) (*begin)();
}

// Recursive, so a thread may take a lock number it already holds; it must then release it as many
// times.
std::array<std::recursive_mutex, 64> runtimeLocks;
void ShimLock(int index) {
  if (index < 0 || index >= 64) Unsupported("_lock with an unknown lock number");
  runtimeLocks[index].lock();
}
void ShimUnlock(int index) {
  if (index < 0 || index >= 64) Unsupported("_unlock with an unknown lock number");
  runtimeLocks[index].unlock();
}

// _Exit ends the process without running atexit handlers or static destructors. Code 25 prints
// R6025.
[[noreturn]] void ShimAmsgExit(int code) {
  std::fprintf(stderr, "runtime error R60%02d\n", code);
  std::_Exit(255);
}

[[noreturn]] void ShimAssert(const char* message, const char* file, unsigned line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %u\n", message, file, line);
  std::abort();
}

// Security attributes and stack size are ignored. Flag 0x4 is CREATE_SUSPENDED. When StartThread
// fails it returns zeros, so the caller sees handle 0, which is how _beginthreadex reports
// failure, and an id of 0.
uintptr_t ShimBeginthreadex(void*, unsigned, uint32_t start, uint32_t argument, unsigned flags,
                            unsigned* id) {
  const StartedThread thread = StartThread(start, argument, flags & 0x4);
  if (id) *id = thread.id;
  return thread.handle;
}

[[noreturn]] void ShimEndthreadex(unsigned code) { EndThread(code); }

// An overloaded function needs a cast to one signature first, as for strchr, memchr and hypot
// below, because auto cannot pick an overload.
void* Address(auto function) { return reinterpret_cast<void*>(function); }

}  // namespace

// The flag is true for what this host defines itself and false for C library functions bound
// directly. malloc, calloc, realloc, _strdup and free must come from one library, since blocks
// pass between them.
std::vector<Binding> MsvcrtBindings() {
  using CharFinder = char* (*)(char*, int);
  using MemFinder = void* (*)(void*, int, size_t);
  return {
      {"__mb_cur_max", &__mb_cur_max_value, true},
      {"_amsg_exit", Address(&ShimAmsgExit), true},
      {"_assert", Address(&ShimAssert), true},
      {"_beginthreadex", Address(&ShimBeginthreadex), true},
      {"_close", Address(&::close), false},
      {"_endthreadex", Address(&ShimEndthreadex), true},
      {"_errno", Address(&ShimErrno), true},
      {"_hypot", Address(static_cast<double (*)(double, double)>(&::hypot)), false},
      {"_initterm", Address(&ShimInitterm), true},
      {"_iob", iob, true},
      {"_lock", Address(&ShimLock), true},
      {"_read", Address(&::read), false},
      {"_setjmp3", Address(&pehost_setjmp3), true},
      {"_strdup", Address(&::strdup), false},
      {"_ultoa", Address(&ShimUltoa), true},
      {"_unlock", Address(&ShimUnlock), true},
      {"abort", Address(&std::abort), false},
      {"atoi", Address(&std::atoi), false},
      {"calloc", Address(&std::calloc), false},
      {"exit", Address(&std::exit), false},
      {"fprintf", Address(&ShimFprintf), true},
      {"fputc", Address(&ShimFputc), true},
      {"fputs", Address(&ShimFputs), true},
      {"free", Address(&std::free), false},
      {"fwrite", Address(&ShimFwrite), true},
      {"isalnum", Address(&::isalnum), false},
      {"islower", Address(&::islower), false},
      {"isspace", Address(&::isspace), false},
      {"isupper", Address(&::isupper), false},
      {"localeconv", Address(&ShimLocaleconv), true},
      {"longjmp", Address(&pehost_longjmp), true},
      {"malloc", Address(&std::malloc), false},
      {"memchr", Address(static_cast<MemFinder>(&std::memchr)), false},
      {"memcmp", Address(&std::memcmp), false},
      {"memcpy", Address(&std::memcpy), false},
      {"memmove", Address(&std::memmove), false},
      {"memset", Address(&std::memset), false},
      {"printf", Address(&std::printf), false},
      {"realloc", Address(&std::realloc), false},
      {"setlocale", Address(&ShimSetlocale), true},
      {"strchr", Address(static_cast<CharFinder>(&std::strchr)), false},
      {"strcmp", Address(&std::strcmp), false},
      {"strerror", Address(&std::strerror), false},
      {"strlen", Address(&std::strlen), false},
      {"strncmp", Address(&std::strncmp), false},
      {"vfprintf", Address(&ShimVfprintf), true},
      {"wcslen", Address(&ShimWcslen), true},
  };
}

}  // namespace pehost
