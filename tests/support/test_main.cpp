// Every test starts in a fresh simulated game process.
#include <gtest/gtest.h>

#include "standin/control.h"

namespace {

class FreshProcess : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { standin::ResetProcess(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
  return RUN_ALL_TESTS();
}
