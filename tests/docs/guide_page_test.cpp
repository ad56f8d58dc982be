// The guide's one-page HTML: every heading gets the id the contents link
// to, every picture is inside the page, and a picture that is missing
// stops the page from being made.
#include "guide_page.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Pictures = std::map<std::string, std::vector<uint8_t>>;

// Turns a map into the picture lookup GuidePage asks for, with nullopt for an unknown name. The
// map is held by reference and must outlive the returned function; From({}) works inside a call
// because the temporary lives until the whole expression ends.
std::function<std::optional<std::vector<uint8_t>>(const std::string&)> From(
    const Pictures& pictures) {
  return [&pictures](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    auto it = pictures.find(name);
    if (it == pictures.end()) return std::nullopt;
    return it->second;
  };
}

// Ids are lower case, with tags and most punctuation dropped and each space made a hyphen.
// Dropping the & from "Bars & the" leaves two spaces, hence bars--the.
TEST(GuidePage, HeadingsGetTheIdsTheContentsLinkTo) {
  const struct {
    std::string html, id;
  } cases[] = {
      {"<h1>Writing a HUD for Dashwright</h1>", "writing-a-hud-for-dashwright"},
      {"<h2>Checking a HUD: <code>dashwright-check</code></h2>", "checking-a-hud-dashwright-check"},
      {"<h3>Which element is which: --outline and --crop auto</h3>",
       "which-element-is-which---outline-and---crop-auto"},
      {"<h2>Bars &amp; <em>the square</em> gives the shape</h2>",
       "bars--the-square-gives-the-shape"},
      {"<h4>Size × Size, 4:3 &lt;and&gt; 21:9</h4>", "size-×-size-43-and-219"},
  };
  for (const auto& c : cases) {
    std::string page, error;
    ASSERT_TRUE(GuidePage(c.html + "\n<p>text</p>\n", From({}), page, error)) << error;
    // Splits the heading around its first >, so <h1> becomes <h1 id="...">, and the rest must
    // follow unchanged.
    const std::string open = c.html.substr(0, 3) + " id=\"" + c.id + "\">";
    EXPECT_NE(page.find(open + c.html.substr(4)), std::string::npos) << page;
  }
}

TEST(GuidePage, PicturesAreInsideThePage) {
  // Six bytes encode to base64 without padding and five need one =, so both endings are covered.
  const Pictures pictures = {{"images/first-hud.png", {0x89, 'P', 'N', 'G', '\r', '\n'}},
                             {"images/needle-half.png", {0, 1, 2, 3, 4}}};
  std::string page, error;
  ASSERT_TRUE(
      GuidePage("<h1>Guide</h1>\n<p><img src=\"images/first-hud.png\" alt=\"A HUD\" />"
                " <img src=\"images/needle-half.png\" alt=\"\" /></p>\n",
                From(pictures), page, error))
      << error;
  EXPECT_NE(page.find("<img src=\"data:image/png;base64,iVBORw0K\" alt=\"A HUD\" />"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<img src=\"data:image/png;base64,AAECAwQ=\" alt=\"\" />"), std::string::npos)
      << page;
  // No file path may remain, or the page would depend on files beside it.
  EXPECT_EQ(page.find("images/"), std::string::npos);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(page.find("<title>Guide</title>"), std::string::npos);

  EXPECT_FALSE(
      GuidePage("<p><img src=\"images/gone.png\" alt=\"\" /></p>", From(pictures), page, error));
  // The error names the picture as the page wrote it.
  EXPECT_EQ(error, "no picture images/gone.png");
}

}  // namespace
