// Threads and waits in tests, each with a deadline: a stuck thread or a
// condition that never comes fails the test with a message naming it,
// never hangs the run.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

constexpr int kDeadlineSeconds = 10;

// Runs `body` on a thread of its own and joins it on every way out of the
// scope, a failed assertion's too. A thread still running kDeadlineSeconds
// after the scope ends fails the test and ends the process, naming the
// thread: returning would leave it running on the scope's objects.
class JoinedThread {
 public:
  JoinedThread(std::string name, std::function<void()> body);
  ~JoinedThread();
  JoinedThread(const JoinedThread&) = delete;
  JoinedThread& operator=(const JoinedThread&) = delete;

 private:
  std::string name;
  std::atomic<bool> done{false};
  std::thread thread;
};

// Waits until `until` holds, for at most kDeadlineSeconds; false, with a
// failure naming `what`, when it never does.
bool WaitUntil(const std::function<bool()>& until, const std::string& what);

}  // namespace testsupport
