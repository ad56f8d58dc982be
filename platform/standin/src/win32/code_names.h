// Internal to the stand-in: the name a stuck thread is reported by.
#pragma once

#include <string>

namespace standin {

// The function whose code holds `address`, as the executable's symbol table
// names it (demangled), for the functions of anonymous namespaces too; its
// address in hex when the table does not say.
std::string CodeName(const void* address);

}  // namespace standin
