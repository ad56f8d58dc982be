// The command line of dashwright-check.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs the checker for the arguments after the program name. Findings and
// the summary go to `out`, usage problems to `err`. Returns the exit
// status: 0 when nothing is wrong (notes alone are nothing wrong), 1 when
// anything is, 2 on bad usage.
int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
