// Internal to the stand-in: the files of this machine behind the simulated
// game's Windows paths, on the disk or in folders held in memory. Everything
// that reads or looks up a host file goes through here, so that a held
// folder is seen the same way by every function.
#pragma once

#include <memory>
#include <string>

namespace standin {

// The content of a file as it was when it was read; handles keep it alive.
using FileBytes = std::shared_ptr<const std::string>;

// The entry of `folder` named `name`, the exact name first and otherwise the
// first whose name matches without regard to case, as Windows would find it;
// folder + "/" + name when there is none.
std::string FindHostEntry(const std::string& folder, const std::string& name);

// Whether `hostPath` lies in a folder held in memory, where the disk is
// never looked at; if so, `content` is the file's (null for a folder or a
// missing file).
bool FindHeld(const std::string& hostPath, FileBytes& content);

// The whole content of a regular file; null for anything else (a folder, a
// missing file, one that cannot be read).
FileBytes ReadHostFile(const std::string& hostPath);

// Lets go of every folder held in memory; part of ResetProcess.
void ForgetHeldFolders();

}  // namespace standin
