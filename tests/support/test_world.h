// A whole run of the program in the test process, on a temporary directory.
//
// The temporary directory is drive C: (TOLVEX_DRIVE_C) unless a test maps the
// drives otherwise, the current directory is a directory inside it, keys come
// from a ScriptedTerminal, and standard output and error are captured. Every
// TestWorld is fresh: runs share nothing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert/program.h"
#include "dos/host_file_system.h"
#include "dos/services.h"
#include "screen/console.h"
#include "screen/text_output.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace tolvex::test {

struct WorldOptions {
  /// The current directory, relative to the temporary directory ("" = the
  /// temporary directory itself, the root of drive C: unless mapped here).
  std::string currentDirectory;
  /// Drive letters mapped onto directories relative to the temporary
  /// directory ("" = the temporary directory itself); drive C: is the
  /// temporary directory unless mapped here. The directories need not exist
  /// before the run (a test may make them, or links of those names).
  std::map<char, std::string> drives;
  /// Further environment entries (NAME=value).
  std::vector<std::string> environment;
  /// The host file system to use instead of the real one (it must forward to
  /// the real one for the files to exist), e.g. a FaultyFileSystem.
  HostFileSystem* host = nullptr;
};

class TestWorld {
 public:
  explicit TestWorld(WorldOptions options = {});

  /// Runs the program with its arguments (host text) and returns the exit code.
  int run(const std::vector<std::string>& arguments);

  /// Routes the run's file services through another host file system (one
  /// that forwards to `realHost`), before the run: the services, the console
  /// and the program are made afresh over it, with the same environment.
  void useHost(HostFileSystem& other);

  TempDir root;                      // drive C:
  std::string currentDirectoryPath;  // host path of the current directory
  std::unique_ptr<PosixFileSystem> realHost;
  HostFileSystem* host;
  ScriptedTerminal terminal;
  CapturedOutput standardOutput;
  CapturedOutput standardError;
  std::unique_ptr<Services> services;
  std::unique_ptr<Console> console;
  std::unique_ptr<Program> program;

 private:
  void makeProgram();

  std::vector<std::string> environment_;
};

}  // namespace tolvex::test
