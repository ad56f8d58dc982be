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

// Asks `until` again and again, for at most kDeadlineSeconds; whether it
// came true. The caller says what failed, with the figures it has then.
bool Eventually(const std::function<bool()>& until);

// Eventually, with a failure naming `what` when it never comes.
bool WaitUntil(const std::function<bool()>& until, const std::string& what);

// Joins `thread`, which someone else started, once `ended` holds. A thread
// still running after kDeadlineSeconds is stuck on the test's own state, so
// the test can neither join it nor let it go: it fails, naming the thread,
// and the process ends there.
void JoinWithin(std::thread& thread, const std::string& name, const std::function<bool()>& ended);

}  // namespace testsupport
