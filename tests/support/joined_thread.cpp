#include "support/joined_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace testsupport {
namespace {

std::chrono::steady_clock::time_point Deadline() {
  return std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
}

}  // namespace

JoinedThread::JoinedThread(std::string name, std::function<void()> body)
    : name(std::move(name)), thread([this, body = std::move(body)] {
        body();
        done = true;
      }) {}

JoinedThread::~JoinedThread() {
  const auto deadline = Deadline();
  while (!done && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!done) {
    std::fprintf(stderr, "The thread %s is still running %d s on\n", name.c_str(),
                 kDeadlineSeconds);
    std::fflush(stderr);
    std::_Exit(1);
  }
  thread.join();
}

bool Eventually(const std::function<bool()>& until) {
  const auto deadline = Deadline();
  while (!until()) {
    if (std::chrono::steady_clock::now() > deadline) return until();
    std::this_thread::yield();
  }
  return true;
}

bool WaitUntil(const std::function<bool()>& until, const std::string& what) {
  if (Eventually(until)) return true;
  ADD_FAILURE() << what << " did not come within " << kDeadlineSeconds << " s";
  return false;
}

void JoinWithin(std::thread& thread, const std::string& name, const std::function<bool()>& ended) {
  if (!Eventually(ended)) {
    ADD_FAILURE() << name << " has not ended in " << kDeadlineSeconds << " s";
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
  }
  thread.join();
}

}  // namespace testsupport
