// SignalWatch: what the handlers record, and the handlers it gives back.
#include "screen/signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <cstring>

namespace tolvex {
namespace {

// Sets a signal's disposition for one test and puts the old one back.
class Disposition {
 public:
  Disposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigaction(signal, &action, &old_);
  }
  ~Disposition() { sigaction(signal_, &old_, nullptr); }

 private:
  int signal_;
  struct sigaction old_ {};
};

void (*currentHandler(int signal))(int) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

bool wakes(const SignalWatch& watch) {
  pollfd wait{watch.wakeDescriptor(), POLLIN, 0};
  return poll(&wait, 1, 0) == 1;
}

void otherHandler(int) {}

TEST(SignalWatch, RecordsEachKindOfSignalAndWakesThePipe) {
  // Ending signals are kept away from the default action by the watch itself.
  SignalWatch watch;
  watch.install();
  EXPECT_FALSE(wakes(watch));
  raise(SIGWINCH);
  raise(SIGTERM);
  raise(SIGINT);
  raise(SIGTSTP);
  EXPECT_TRUE(wakes(watch));
  const ArrivedSignals arrived = watch.take();
  EXPECT_EQ(arrived.ending, SIGTERM) << "the first ending signal counts";
  EXPECT_TRUE(arrived.resized);
  EXPECT_TRUE(arrived.suspend);
  EXPECT_FALSE(arrived.continued);
  EXPECT_FALSE(wakes(watch)) << "taking empties the pipe";
  EXPECT_FALSE(watch.take().any());
}

TEST(SignalWatch, EverySignalThatWouldEndTheProcessIsRecordedAsEnding) {
  // Each would end the test process if the watch let its default act.
  SignalWatch watch;
  watch.install();
  for (const int signal :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
        SIGIO, SIGXCPU, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    raise(signal);
    const ArrivedSignals arrived = watch.take();
    EXPECT_EQ(arrived.ending, signal) << strsignal(signal);
    EXPECT_FALSE(arrived.suspend || arrived.resized || arrived.continued);
  }
  watch.uninstall();
  EXPECT_EQ(currentHandler(SIGUSR1), SIG_DFL);
  EXPECT_EQ(currentHandler(SIGRTMAX), SIG_DFL);
}

TEST(SignalWatch, AWriteBeyondTheFileSizeLimitFailsInsteadOfEndingTheProcess) {
  Disposition fileSize(SIGXFSZ, SIG_DFL);
  ignoreFileSizeSignal();
  EXPECT_EQ(currentHandler(SIGXFSZ), SIG_IGN);
  // The watch neither records it nor gives back a default for it.
  SignalWatch watch;
  watch.install();
  raise(SIGXFSZ);
  EXPECT_EQ(watch.take().ending, 0);
  watch.uninstall();
  EXPECT_EQ(currentHandler(SIGXFSZ), SIG_IGN);
}

TEST(SignalWatch, GivesBackTheHandlersItFoundAndKeepsIgnoredOnesIgnored) {
  Disposition hangup(SIGHUP, SIG_IGN);
  Disposition terminate(SIGTERM, otherHandler);
  {
    SignalWatch watch;
    watch.install();
    watch.install();  // harmless twice
    EXPECT_EQ(currentHandler(SIGHUP), SIG_IGN);
    EXPECT_NE(currentHandler(SIGTERM), otherHandler);
    raise(SIGHUP);
    EXPECT_EQ(watch.take().ending, 0) << "an ignored SIGHUP stays ignored";
    watch.uninstall();
    EXPECT_EQ(currentHandler(SIGTERM), otherHandler);
    watch.install();
  }
  // The destructor gives them back as well.
  EXPECT_EQ(currentHandler(SIGTERM), otherHandler);
  EXPECT_EQ(currentHandler(SIGHUP), SIG_IGN);
}

}  // namespace
}  // namespace tolvex
