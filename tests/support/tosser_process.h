// The jam_tosser program in a process of its own: another program writing
// into a JAM base the way a tosser does (support/jam_tosser.h), beside or
// between moves.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/jam_tosser.h"

namespace tolvex::test {

class TosserProcess {
 public:
  /// Starts the tosser on the base at a host path without extension.
  TosserProcess(const std::string& basePath, const TossOptions& options);
  /// Ends it (killed, when it has not ended yet) and waits for it.
  ~TosserProcess();
  TosserProcess(const TosserProcess&) = delete;
  TosserProcess& operator=(const TosserProcess&) = delete;

  /// Waits until it has opened the base's four files (and waits for the
  /// lock, or has it); false when it has not within the limit.
  bool waitUntilOpened(std::chrono::milliseconds limit = std::chrono::seconds(20));
  /// Waits for its end: "" when it tossed its messages, else what went
  /// wrong (also when it has not ended within the limit).
  std::string finish(std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  /// Reads its output until it holds `word` or the output ends; false at
  /// the limit.
  bool readUntil(const std::string& word, std::chrono::milliseconds limit);

  pid_t pid_ = -1;
  int output_ = -1;
  std::string said_;
  bool ended_ = false;
};

/// Tosses from another process and waits for it: "" when it tossed.
std::string tossFromAnotherProcess(const std::string& basePath, const TossOptions& options);

}  // namespace tolvex::test
