// jam_tosser BASE [--messages N] [--subject TEXT] [--leave-modcounter]
//
// Tosses messages into the JAM base at the host path BASE (without
// extension) from a process of its own, as another program does. It
// writes "opened" on standard output once the base's four files are open,
// before it waits for the JAM lock, and "tossed" when the messages are in;
// a failure goes to standard output too, after "failed: ", with exit 1.
#include "support/jam_tosser.h"

#include <cstdio>
#include <string>

#include "dos/host_file_system.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("failed: no base given\n", stdout);
    return 1;
  }
  tolvex::test::TossOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--messages" && i + 1 < argc) {
      options.messages = static_cast<unsigned>(std::stoul(argv[++i]));
    } else if (argument == "--subject" && i + 1 < argc) {
      options.subject = argv[++i];
    } else if (argument == "--leave-modcounter") {
      options.countModCounter = false;
    } else {
      std::printf("failed: unknown argument %s\n", argument.c_str());
      return 1;
    }
  }
  options.opened = [] {
    std::fputs("opened\n", stdout);
    std::fflush(stdout);
  };
  tolvex::PosixFileSystem host;
  const std::string failure = tolvex::test::tossMessages(host, argv[1], options);
  if (!failure.empty()) {
    std::printf("failed: %s\n", failure.c_str());
    return 1;
  }
  std::fputs("tossed\n", stdout);
  return 0;
}
