/*
 * Runs the tosser as a child process and follows it through a pipe that carries both its output
 * streams. The constructor forks and starts it; waitUntilOpened and finish both read through
 * readUntil, which gathers everything in said_, so a word read by one call is still found by the
 * next. finish then reaps the child and judges it by its exit code, and the destructor kills and
 * reaps a child that finish has not.
 */
#include "support/tosser_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/built_programs.h"

namespace tolvex::test {

TosserProcess::TosserProcess(const std::string& basePath, const TossOptions& options) {
  std::vector<std::string> arguments = {
      builtProgram("jam_tosser"),       basePath,    "--messages",
      std::to_string(options.messages), "--subject", options.subject};
  if (!options.countModCounter) arguments.push_back("--leave-modcounter");
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(pipe[1], STDOUT_FILENO);
    ::dup2(pipe[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe[1]);
  output_ = pipe[0];
}

TosserProcess::~TosserProcess() {
  // kill with -1 would signal every process it may, and a reaped pid can be given to another
  // process, so both cases are ruled out first.
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) ::close(output_);
}

bool TosserProcess::readUntil(const std::string& word, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (said_.find(word) == std::string::npos) {
    // The cast cuts to whole milliseconds: with 0.4 ms left the count is 0 and the wait ends, and
    // poll never gets a negative timeout, which would wait without limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (output_ < 0 || left.count() <= 0) return false;
    pollfd wait{output_, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
    char bytes[256];
    const ssize_t count = ::read(output_, bytes, sizeof bytes);
    if (count <= 0) return true;  // the output ended: the process did
    said_.append(bytes, static_cast<std::size_t>(count));
  }
  return true;
}

bool TosserProcess::waitUntilOpened(std::chrono::milliseconds limit) {
  // readUntil is also true when the output ends early, so the word is looked for again.
  return readUntil("opened\n", limit) && said_.find("opened\n") != std::string::npos;
}

std::string TosserProcess::finish(std::chrono::milliseconds limit) {
  if (pid_ < 0) return "the tosser could not be started";
  if (!readUntil("\ntossed\n", limit) && said_.find("failed") == std::string::npos) {
    return "the tosser has not ended: " + said_;
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  ended_ = true;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return "the tosser failed: " + said_;
}

std::string tossFromAnotherProcess(const std::string& basePath, const TossOptions& options) {
  TosserProcess tosser(basePath, options);
  return tosser.finish();
}

}  // namespace tolvex::test
