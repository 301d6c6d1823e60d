// Another program's JAM writer, writing as a tosser does: it opens the four
// files of a base (creating those that are missing, never cutting one), and
// only then takes the JAM lock, waiting while another program holds it; then
// it appends each message's text to .JDT, its header to .JHR and its index
// record to .JDX, numbered on after the index, and counts the messages in
// the fixed header's ActiveMsgs and, unless told not to, its ModCounter. A
// header file without its whole fixed header gets a new one first, as a
// tosser creates a base it does not find.
//
// The move tests run it between a failed or killed move and the next one,
// and beside a move, in a process of its own (the jam_tosser program) or,
// on files in memory, in theirs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tolvex {
class HostFileSystem;
}

namespace tolvex::test {

struct TossOptions {
  unsigned messages = 1;
  /// Message n (from 1) is "<subject> <n>", from "Tosser" to "All".
  std::string subject = "Tossed";
  /// Counts ModCounter on, as most tossers do; some leave it alone.
  bool countModCounter = true;
  /// Called once the four files are open, before the lock is asked for.
  std::function<void()> opened;
  std::chrono::milliseconds lockLimit{20000};
};

/// Tosses into the base at a host path without extension (its files
/// NAME.JHR, NAME.JDT, NAME.JDX, NAME.JLR); "" when it did, else what went
/// wrong.
std::string tossMessages(HostFileSystem& host, const std::string& basePath,
                         const TossOptions& options);

/// The text of tossed message n.
std::string tossedText(unsigned n);

}  // namespace tolvex::test
