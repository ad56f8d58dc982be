// One INI file of the plug-in's dialect, read whole when constructed and
// then answering typed lookups by section and key. A file that cannot be
// read behaves as an empty one: every lookup yields its default.
//
// The dialect, line by line (LF or CR LF):
// - ';' starts a comment; so does the last " //" of what is left.
// - Lines are trimmed of ASCII white space and of a leading UTF-8 mark.
// - "[name]" opens a section (name trimmed); a repeated one continues it.
// - "key=value": the key trimmed on the right, the value on the left; a
//   line without '=' is a key with an empty value.
// - Keys before the first header belong to the section named "".
// - Names are case-sensitive; the first definition of a key wins.
// - Values stay text; numbers are read from them on lookup (ini_numbers.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "config/ini_numbers.h"

// One meaningful line of an INI file after comment removal and trimming.
struct IniLine {
  enum Kind { kHeader, kEntry };
  int number;  // 1-based line number in the file
  Kind kind;
  std::string name;   // the section name of a header, the key of an entry
  std::string value;  // entries only
  bool hasEquals;     // entries only: false for a line that is just a key
};

class IniReader {
 public:
  explicit IniReader(const char* name);

  int64_t ReadInteger(const char* section, const char* key, int32_t defaultValue) const;
  float ReadFloat(const char* section, const char* key, float defaultValue) const;
  // The value whole, however long, with at most one quote character removed
  // at each end.
  std::string ReadString(const char* section, const char* key, const char* defaultValue) const;
  std::string GetValue(const char* section, const char* key, const std::string& defaultText) const;

  // The line rules of the dialect, shared with everything else that reads
  // these files: comments, trimming, headers, key=value.
  static bool StartsWith(std::string_view text, std::string_view prefix, bool caseSensitive);
  static std::string& Trim(std::string& text, bool left, bool right);
  // Where the comment of a raw line begins, its size when it has none.
  static size_t CommentStart(std::string_view line);
  static void ForEachLine(std::string_view text, const std::function<void(const IniLine&)>& visit);
  // The conversion of ReadInteger: base 16 only for a leading "0x" or "0X".
  static IniInteger ConvertInteger(std::string_view text);

  std::string path;
  std::map<std::string, std::map<std::string, std::string>> sections;

 private:
  void Parse(std::string_view text);
  const std::string* Find(const char* section, const char* key) const;
};
