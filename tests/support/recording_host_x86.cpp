#include "support/recording_host_x86.h"

#include <vector>

#include "support/host_memory_x86.h"

namespace hostsim {
namespace {

// The top of the host range is left to the tests: cells, then entry code.
constexpr uint32_t kCallOrder = 0x014F0000;
constexpr uint32_t kFunctionCells = 0x014F0100;
constexpr uint32_t kFunctionCellBytes = 0x40;
constexpr uint32_t kSiteRecords = 0x014F8000;
constexpr uint32_t kSiteRecordBytes = 0x20;
constexpr uint32_t kSiteEntries = 0x014E0000;
constexpr uint32_t kSiteEntryBytes = 0x100;

// Offsets of a host function's cells.
enum : uint32_t {
  kSeenEcx = 0x00,
  kSeenEax = 0x04,
  kSeenFirst = 0x08,
  kAnswerLow = 0x0C,
  kAnswerHigh = 0x10,
  kFlagOrByte = 0x14,
  kCalls = 0x18,
  kOrder = 0x1C,
  kSeenResultVariable = 0x20,
};

// Offsets of a call site's record.
enum : uint32_t {
  kAfterEax = 0x00,
  kAfterEdx = 0x04,
  kAfterEbx = 0x08,
  kAfterEsi = 0x0C,
  kAfterEdi = 0x10,
  kAfterEbp = 0x14,
  kAfterEsp = 0x18,
  kBeforeEsp = 0x1C,
};

constexpr uint32_t kDataBlocks = 0x01000000;

uint32_t functionCount = 0;
uint32_t siteCount = 0;
uint32_t nextBlock = kDataBlocks;

// Machine code, one instruction per call, written out at a fixed address.
class Code {
 public:
  explicit Code(uint32_t address) : address(address) {}

  Code& Op(std::initializer_list<uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }
  Code& Op(std::initializer_list<uint8_t> bytes, uint32_t operand) {
    Op(bytes);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(operand >> (8 * i)));
    return *this;
  }
  Code& Relative(uint8_t opcode, uint32_t destination) {
    return Op({opcode}, destination - (Here() + 5));
  }
  uint32_t Here() const { return address + static_cast<uint32_t>(bytes_.size()); }
  void Write() const { WriteBytes(address, bytes_.data(), bytes_.size()); }

 private:
  uint32_t address;
  std::vector<uint8_t> bytes_;
};

}  // namespace

void ResetHostFunctions() {
  functionCount = 0;
  siteCount = 0;
  nextBlock = kDataBlocks;
}

uint32_t LayChain(std::initializer_list<uint32_t> chain) {
  const uint32_t* link = chain.begin();
  uint32_t address = *link;
  for (++link; link != chain.end(); ++link) {
    uint32_t value = Peek<uint32_t>(address);
    if (value == 0) {
      value = nextBlock;
      nextBlock += (*link + 0x100 + 0xFFF) & ~0xFFFu;
      Poke<uint32_t>(address, value);
    }
    address = value + *link;
  }
  return address;
}

HostFunction::HostFunction(uint32_t address, Answer answer, int stackArguments, ByteOut byteOut)
    : cells(kFunctionCells + kFunctionCellBytes * functionCount++) {
  Code code(address);
  code.Op({0x89, 0x0D}, cells + kSeenEcx)  // mov [seen ecx], ecx
      .Op({0xA3}, cells + kSeenEax);       // mov [seen eax], eax
  if (stackArguments > 0)
    code.Op({0x8B, 0x44, 0x24, 0x04})     // mov eax, [esp + 4]
        .Op({0xA3}, cells + kSeenFirst);  // mov [seen first], eax
  code.Op({0xA1}, kCallOrder)             // mov eax, [order]
      .Op({0x40})                         // inc eax
      .Op({0xA3}, kCallOrder)             // mov [order], eax
      .Op({0xA3}, cells + kOrder)         // mov [own order], eax
      .Op({0xFF, 0x05}, cells + kCalls);  // inc dword [calls]
  if (byteOut == ByteOut::ThroughFirstArgument)
    code.Op({0x8B, 0x44, 0x24, 0x04})           // mov eax, [esp + 4]
        .Op({0x8A, 0x15}, cells + kFlagOrByte)  // mov dl, [byte]
        .Op({0x88, 0x10});                      // mov [eax], dl
  if (byteOut == ByteOut::ThroughEcx)
    code.Op({0x8A, 0x15}, cells + kFlagOrByte)  // mov dl, [byte]
        .Op({0x88, 0x11});                      // mov [ecx], dl
  switch (answer) {
    case Answer::Eax:
      code.Op({0xA1}, cells + kAnswerLow);
      break;
    case Answer::EdxEax:
      code.Op({0xA1}, cells + kAnswerLow).Op({0x8B, 0x15}, cells + kAnswerHigh);
      break;
    case Answer::X87Float:
      code.Op({0xD9, 0x05}, cells + kAnswerLow);  // fld dword [answer]
      break;
    case Answer::OutCall:
      code.Op({0x8B, 0x44, 0x24, 0x04})                   // mov eax, [esp + 4]
          .Op({0x8B, 0x10})                               // mov edx, [eax]
          .Op({0x89, 0x15}, cells + kSeenResultVariable)  // mov [seen], edx
          .Op({0x8B, 0x15}, cells + kAnswerLow)           // mov edx, [answer]
          .Op({0x89, 0x10})                               // mov [eax], edx
          .Op({0xA1}, cells + kFlagOrByte);               // mov eax, [flag]
      break;
  }
  uint16_t argumentBytes = static_cast<uint16_t>(4 * stackArguments);
  if (argumentBytes == 0)
    code.Op({0xC3});
  else
    code.Op({0xC2, static_cast<uint8_t>(argumentBytes), 0x00});
  code.Write();
}

void HostFunction::SetAnswer(uint64_t value) const {
  Poke<uint32_t>(cells + kAnswerLow, static_cast<uint32_t>(value));
  Poke<uint32_t>(cells + kAnswerHigh, static_cast<uint32_t>(value >> 32));
}

void HostFunction::SetFloatAnswer(float value) const { Poke<float>(cells + kAnswerLow, value); }

void HostFunction::SetFlagOrByte(uint32_t value) const {
  Poke<uint32_t>(cells + kFlagOrByte, value);
}

uint32_t HostFunction::SeenEcx() const { return Peek<uint32_t>(cells + kSeenEcx); }
uint32_t HostFunction::SeenEax() const { return Peek<uint32_t>(cells + kSeenEax); }
uint32_t HostFunction::SeenFirstArgument() const { return Peek<uint32_t>(cells + kSeenFirst); }
uint32_t HostFunction::SeenResultVariable() const {
  return Peek<uint32_t>(cells + kSeenResultVariable);
}
uint32_t HostFunction::Calls() const { return Peek<uint32_t>(cells + kCalls); }
uint32_t HostFunction::LastCallOrder() const { return Peek<uint32_t>(cells + kOrder); }

CallSite::CallSite(uint32_t site, uint32_t callee, uint32_t object,
                   std::initializer_list<uint32_t> stackArguments)
    : entry(kSiteEntries + kSiteEntryBytes * siteCount),
      record(kSiteRecords + kSiteRecordBytes * siteCount) {
  ++siteCount;
  Code enter(entry);
  enter
      .Op({0x53, 0x56, 0x57, 0x55})  // push ebx, esi, edi, ebp
      .Op({0xBB}, kSiteEbx)
      .Op({0xBE}, kSiteEsi)
      .Op({0xBF}, kSiteEdi)
      .Op({0xBD}, kSiteEbp)
      .Op({0x89, 0x25}, record + kBeforeEsp)  // mov [before], esp
      .Op({0xB9}, object);                    // mov ecx, object
  for (auto argument = std::rbegin(stackArguments); argument != std::rend(stackArguments);
       ++argument)
    enter.Op({0x68}, *argument);  // push argument
  enter.Relative(0xE9, site);
  enter.Write();

  Code host(site);
  host.Relative(0xE8, callee)  // the host's own call
      .Op({0xA3}, record + kAfterEax)
      .Op({0x89, 0x15}, record + kAfterEdx)
      .Op({0x89, 0x1D}, record + kAfterEbx)
      .Op({0x89, 0x35}, record + kAfterEsi)
      .Op({0x89, 0x3D}, record + kAfterEdi)
      .Op({0x89, 0x2D}, record + kAfterEbp)
      .Op({0x89, 0x25}, record + kAfterEsp)
      .Op({0x5D, 0x5F, 0x5E, 0x5B})  // pop ebp, edi, esi, ebx
      .Op({0xC3});
  host.Write();
}

AfterCall CallSite::Run() const {
  reinterpret_cast<void (*)()>(static_cast<uintptr_t>(entry))();
  return {Peek<uint32_t>(record + kAfterEax),
          Peek<uint32_t>(record + kAfterEdx),
          Peek<uint32_t>(record + kAfterEbx),
          Peek<uint32_t>(record + kAfterEsi),
          Peek<uint32_t>(record + kAfterEdi),
          Peek<uint32_t>(record + kAfterEbp),
          static_cast<int32_t>(Peek<uint32_t>(record + kAfterEsp) -
                               Peek<uint32_t>(record + kBeforeEsp))};
}

}  // namespace hostsim
