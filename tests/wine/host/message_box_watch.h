// Reads and dismisses every message box of the process from a thread of its
// own. It must run before the plug-in is loaded: a box shown while the
// loader lock is held (in DllMain) blocks every thread that would need the
// lock, and only a thread that is already running can still answer it.
#pragma once

#include <string>
#include <vector>

namespace winhost {

// Starts the watch; each box's text goes to stdout as "message box: TEXT"
// and the box is closed with its default button.
void WatchMessageBoxes(const std::vector<std::string>& expected);
// The boxes seen so far whose text was not expected.
int UnexpectedMessageBoxes();
// Waits up to `ms` for the watch to close the boxes still open.
void SettleMessageBoxes(unsigned ms);

}  // namespace winhost
