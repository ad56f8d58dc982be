// What this host exports to the plug-in, by DLL and function name: the
// stand-in's own functions where their signature and calling convention are
// already Windows' (bound straight), shims where they are not or where the
// stand-in has no such function. Names are bound exactly as the import
// table spells them; DLL names without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pehost {

struct Binding {
  const char* name;
  void* address;
  bool shim;
};

struct BoundDll {
  const char* dll;  // lower case
  std::vector<Binding> functions;
};

const std::vector<BoundDll>& BoundDlls();
// The function bound to `dll`!`name`, or null.
void* BindImport(const std::string& dll, const std::string& name);
const Binding* FindBinding(const std::string& dll, const std::string& name);

// Module handles of the bound DLLs, as GetModuleHandle and LoadLibrary give
// them and GetProcAddress takes them; 0 for other names.
uint32_t BoundModule(const std::string& dll);
// The bound function `name` of a module handle from BoundModule, or null.
void* BoundProcedure(uint32_t module, const std::string& name);

// Each file of shims lists its DLL.
std::vector<Binding> Kernel32Bindings();
std::vector<Binding> MsvcrtBindings();

// A function this host deliberately does not carry out was called: the
// test process stops naming it, rather than go on with a wrong answer.
[[noreturn]] void Unsupported(const char* function);

}  // namespace pehost
