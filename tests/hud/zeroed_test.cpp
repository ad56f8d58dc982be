// Built optimised (see tests/CMakeLists.txt): the fill must survive the
// compiler seeing the constructor that follows it.
#include "hud/zeroed.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

struct Leftover {
  explicit Leftover(int set) : set(set) {}
  int set;
  int unset;
  void* pointer;
  char tail[24];
};

TEST(Zeroed, FieldsTheConstructorLeavesAreZero) {
  for (int round = 0; round < 4; ++round) {
    // Leave a dirty block of the same size for the allocator to hand out;
    // volatile, or the optimiser would drop the stores into freed storage.
    void* dirty = ::operator new(sizeof(Leftover));
    auto* bytes = static_cast<volatile unsigned char*>(dirty);
    for (size_t i = 0; i < sizeof(Leftover); ++i) bytes[i] = 0xAB;
    ::operator delete(dirty);
    Leftover* object = NewZeroed<Leftover>(7);
    EXPECT_EQ(object->set, 7);
    EXPECT_EQ(object->unset, 0);
    EXPECT_EQ(object->pointer, nullptr);
    EXPECT_EQ(std::string(object->tail, sizeof object->tail),
              std::string(sizeof object->tail, '\0'));
    DeleteZeroed(object);
  }
}

struct Throwing {
  Throwing() { throw std::string("no"); }
};

TEST(Zeroed, AFailingConstructorFreesTheStorage) {
  EXPECT_THROW(NewZeroed<Throwing>(), std::string);
  DeleteZeroed<Throwing>(nullptr);
}

}  // namespace
