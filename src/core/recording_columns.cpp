#include "core/recording_columns.h"

#include <charconv>
#include <cstring>

#include "config/number_text.h"

namespace {

constexpr char kLineEnd[] = "\r\n";

char* Put(char* out, const char* text) {
  const size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

// Whole microseconds, as milliseconds with three decimals: enough for the
// replay to run the clock as it ran.
char* PutMilliseconds(char* out, char* end, int64_t nanoseconds) {
  const int64_t micro = nanoseconds < 0 ? 0 : nanoseconds / 1000;
  out = std::to_chars(out, end, micro / 1000).ptr;
  const int fraction = static_cast<int>(micro % 1000);
  *out++ = '.';
  *out++ = static_cast<char>('0' + fraction / 100);
  *out++ = static_cast<char>('0' + fraction / 10 % 10);
  *out++ = static_cast<char>('0' + fraction % 10);
  return out;
}

// The script format has no quoting: a comma or a line break in a car's name
// would split the row, so they are written as underscores.
char* PutCarName(char* out, const std::string& name) {
  const size_t length = name.size() < MAX_PATH ? name.size() : MAX_PATH;
  for (size_t i = 0; i < length; ++i) {
    const char c = name[i];
    *out++ = c == ',' || c == '\r' || c == '\n' ? '_' : c;
  }
  return out;
}

}  // namespace

size_t WriteRecordingHeader(char* out) {
  char* p = out;
  for (const TelemetryColumn& column : kTelemetryColumns) {
    p = Put(p, column.name);
    *p++ = ',';
  }
  p = Put(p, kFrameTimeColumn);
  p = Put(p, kLineEnd);
  return static_cast<size_t>(p - out);
}

size_t WriteRecordingRow(char* out, std::string& carName, int64_t frameNanoseconds) {
  char* const end = out + kMaxRecordingLine;
  char* p = out;
  Game::Api& game = *CurrentGame;
  for (const TelemetryColumn& column : kTelemetryColumns) {
    switch (column.kind) {
      case TelemetryColumn::kReal:
        // The shortest text that reads back as the same float.
        p = number_text::ShortestTo(p, end, (game.*column.real)()).ptr;
        break;
      case TelemetryColumn::kWhole:
        p = std::to_chars(p, end, (game.*column.whole)()).ptr;
        break;
      case TelemetryColumn::kFlag:
        *p++ = (game.*column.flag)() ? '1' : '0';
        break;
      case TelemetryColumn::kCarName:
        game.CopyCarName(carName);
        p = PutCarName(p, carName);
        break;
    }
    *p++ = ',';
  }
  p = PutMilliseconds(p, end, frameNanoseconds);
  p = Put(p, kLineEnd);
  return static_cast<size_t>(p - out);
}
