// The authoring guide as one HTML page for the author kit: the body the
// Markdown converter makes of docs/authoring.md, with an id on every
// heading (the link target the guide's contents use) and every picture
// inside the page as a data: address, so that the file stands alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The link target a heading of `text` gets: lower case, spaces as
// hyphens, other punctuation dropped, as the guide's contents link them.
std::string HeadingAnchor(std::string_view text);

// The whole page; `picture` gives the bytes of an image the body names
// (its src, such as "images/first-hud.png"), or nothing. Fails with the
// name of a picture that cannot be had.
bool GuidePage(
    const std::string& body,
    const std::function<std::optional<std::vector<uint8_t>>(const std::string&)>& picture,
    std::string& page, std::string& error);
