// How long a test waits for what another of its threads is to do: far
// longer than any of them takes, under an emulator too, and short enough
// that a stuck thread fails its test instead of running into the run's time
// limit.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

constexpr std::chrono::seconds kPatience{10};

// Asks `holds` again and again until it is true or kPatience of the real
// clock has passed; whether it came true.
template <class Condition>
bool Eventually(Condition holds) {
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= giveUp) return holds();
    std::this_thread::yield();
  }
  return true;
}

// Joins `thread` once `ended` holds, within kPatience. A thread still
// running then is stuck, and it uses the test's own state, so the test can
// neither join it nor let it go: it fails, naming the thread, and the
// process ends there.
template <class Condition>
void JoinWithin(std::thread& thread, const char* name, Condition ended) {
  if (!Eventually(ended)) {
    ADD_FAILURE() << name << " has not ended in " << kPatience.count() << " s";
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
  }
  thread.join();
}
