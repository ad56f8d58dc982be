// Internal to the stand-in: kernel objects behind HANDLE values.
#pragma once

namespace standin {

struct KernelObject {
  virtual ~KernelObject() = default;
};

}  // namespace standin
