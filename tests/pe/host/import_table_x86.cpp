/*
 * Builds one fixed table of DLLs and their functions, and answers two kinds of lookup from it.
 * Imports go through BindImport and FindBinding by DLL and function name. Run-time lookups first
 * get a module handle from BoundModule and then pass it to BoundProcedure, which turns it back
 * into a table index. The handle encodes the DLL's position, so the order of the table must not
 * change while the program runs.
 */
#include "import_table_x86.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "system.h"

namespace pehost {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Drops the signature, so whoever calls through the result must know the right parameters and
// calling convention.
void* Address(auto function) { return reinterpret_cast<void*>(function); }

std::vector<BoundDll> MakeTable() {
  std::vector<BoundDll> table;
  table.push_back({"kernel32.dll", Kernel32Bindings()});
  table.push_back({"msvcrt.dll", MsvcrtBindings()});
  table.push_back({"user32.dll",
                   {{"CallWindowProcA", Address(&CallWindowProcA), false},
                    {"GetAsyncKeyState", Address(&GetAsyncKeyState), false},
                    {"MessageBoxA", Address(&MessageBoxA), false},
                    {"SetWindowLongA", Address(&SetWindowLongA), false}}});
  table.push_back({"d3dx9_43.dll",
                   {{"D3DXCreateFontA", Address(&D3DXCreateFontA), false},
                    {"D3DXCreateSprite", Address(&D3DXCreateSprite), false},
                    {"D3DXCreateTextureFromFileA", Address(&D3DXCreateTextureFromFileA), false},
                    {"D3DXGetImageInfoFromFileA", Address(&D3DXGetImageInfoFromFileA), false},
                    {"D3DXMatrixTransformation2D", Address(&D3DXMatrixTransformation2D), false}}});
  return table;
}

// Module handles: small odd values that are no address of anything, so a
// module handle of a bound DLL is never mistaken for an image.
constexpr uint32_t kFirstModule = 0x0F01;

}  // namespace

const std::vector<BoundDll>& BoundDlls() {
  // Built once, on first use, and never changed. The Binding pointers that FindBinding hands out
  // therefore stay valid.
  static const std::vector<BoundDll> table = MakeTable();
  return table;
}

const Binding* FindBinding(const std::string& dll, const std::string& name) {
  const std::string lower = Lower(dll);
  for (const BoundDll& bound : BoundDlls()) {
    if (lower != bound.dll) continue;
    for (const Binding& binding : bound.functions)
      if (name == binding.name) return &binding;
  }
  return nullptr;
}

void* BindImport(const std::string& dll, const std::string& name) {
  const Binding* binding = FindBinding(dll, name);
  return binding ? binding->address : nullptr;
}

uint32_t BoundModule(const std::string& dll) {
  std::string lower = Lower(dll);
  // Windows also accepts a name without its extension: "USER32" becomes "user32.dll", which is
  // entry 2 and gives 0x0F01 + 2 * 2 = 0x0F05.
  if (lower.find('.') == std::string::npos) lower += ".dll";
  for (size_t i = 0; i < BoundDlls().size(); ++i)
    if (lower == BoundDlls()[i].dll) return kFirstModule + 2 * static_cast<uint32_t>(i);
  return 0;
}

void* BoundProcedure(uint32_t module, const std::string& name) {
  // Wraps for a module below kFirstModule, but the next test refuses it before the index is used.
  // 0x0F05 gives index 2; 0x0F04 leaves a remainder of 1 and gives null.
  const uint32_t index = (module - kFirstModule) / 2;
  if (module < kFirstModule || (module - kFirstModule) % 2 || index >= BoundDlls().size())
    return nullptr;
  return BindImport(BoundDlls()[index].dll, name);
}

void Unsupported(const char* function) {
  std::fprintf(stderr, "PE host: the plug-in called %s, which this host does not carry out\n",
               function);
  std::abort();
}

}  // namespace pehost
