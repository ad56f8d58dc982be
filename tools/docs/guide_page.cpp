/*
 * Turns a converted HTML body into one self-contained page in two passes. The first rewrites the
 * headings with ids and picks the title, and the second works on that result and replaces image
 * sources with base64 data. Each pass copies the text between matches unchanged and finishes with
 * the tail after the last match.
 */
#include "guide_page.h"

#include <cctype>
#include <regex>

namespace {

constexpr char kStyle[] =
    "body{font-family:sans-serif;line-height:1.5;max-width:60em;margin:2em auto;padding:0 1em;"
    "color:#1d232b}"
    "code,pre{font-family:monospace;background:#f1f3f5}pre{padding:.6em;overflow-x:auto}"
    "table{border-collapse:collapse}td,th{border:1px solid #c8ced6;padding:.25em .5em;"
    "vertical-align:top}img{max-width:100%}";

// Packs three bytes into 24 bits and writes them as four digits of six bits, with "=" for each
// byte the last group lacks. The single byte 0x4D gives the digits 19 and 16, hence "TQ==".
std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = uint32_t{bytes[i]} << 16 |
                       (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    text += kDigits[n >> 18 & 63];
    text += kDigits[n >> 12 & 63];
    text += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return text;
}

// The text of a heading's HTML: tags left out, the converter's entities
// turned back into their characters.
std::string PlainText(const std::string& html) {
  std::string text;
  bool inTag = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') inTag = false;
  }
  // "&amp;" is decoded last, so that "&amp;lt;" ends as "&lt;" and not as "<".
  for (const auto& [entity, character] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
    for (size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, std::string_view(entity).size(), character);
  return text;
}

}  // namespace

// Bytes from 0x80 up are kept, so letters written in UTF-8 survive. "Bars & dials" becomes
// "bars--dials", as both spaces around the dropped sign leave a hyphen.
std::string HeadingAnchor(std::string_view text) {
  std::string anchor;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ' ')
      anchor += '-';
    else if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80)
      anchor += static_cast<char>(std::tolower(u));
  }
  return anchor;
}

bool GuidePage(
    const std::string& body,
    const std::function<std::optional<std::vector<uint8_t>>(const std::string&)>& picture,
    std::string& page, std::string& error) {
  // The back reference ties the closing tag to the opening level, and [\s\S] lets a heading run
  // over several lines.
  static const std::regex kHeading(R"(<h([1-6])>([\s\S]*?)</h\1>)");
  static const std::regex kImage(R"re(<img src="([^"]+)")re");
  std::string headed;
  std::string title;
  auto last = body.cbegin();
  for (std::sregex_iterator it(body.begin(), body.end(), kHeading), end; it != end; ++it) {
    const std::smatch& m = *it;
    const std::string text = PlainText(m[2]);
    if (title.empty()) title = text;
    headed.append(last, m[0].first);
    headed += "<h" + m[1].str() + " id=\"" + HeadingAnchor(text) + "\">" + m[2].str() + "</h" +
              m[1].str() + ">";
    last = m[0].second;
  }
  headed.append(last, body.cend());

  std::string inlined;
  last = headed.cbegin();
  for (std::sregex_iterator it(headed.begin(), headed.end(), kImage), end; it != end; ++it) {
    const std::smatch& m = *it;
    const std::string source = m[1];
    const std::optional<std::vector<uint8_t>> bytes = picture(source);
    // Leaving here keeps `page` as the caller passed it, since it is assigned only after both
    // passes.
    if (!bytes) {
      error = "no picture " + source;
      return false;
    }
    inlined.append(last, m[0].first);
    inlined += "<img src=\"data:image/png;base64," + Base64(*bytes) + "\"";
    last = m[0].second;
  }
  inlined.append(last, headed.cend());

  page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
         "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n" + inlined +
         "</body>\n</html>\n";
  return true;
}
