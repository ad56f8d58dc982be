// dashwright-preview from its arguments to its picture and exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "picture.h"
#include "preview_options.h"

// Draws what `options` ask for: the last frame, or the contact sheet of
// the frames. On failure returns false with a message and the exit status
// in `status` (2 for bad input, 1 when the work itself fails).
bool DrawPreview(const PreviewOptions& options, Picture& picture, int& status, std::string& error);

// Runs the tool for the arguments after the program name: the written
// file's name goes to `out`, usage and problems to `err`. The picture is
// written beside the target under another name and renamed once complete,
// so a failed run leaves no half-written file. Returns the exit status.
int RunPreview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
