/*
 * Builds the program with its services and console over a temporary directory, so a test can run
 * it in-process. The constructor settles directories, host and drive variables, and makeProgram()
 * then creates the three objects in order of dependence.
 */
#include "support/test_world.h"

namespace tolvex::test {

TestWorld::TestWorld(WorldOptions options) {
  if (!options.currentDirectory.empty()) root.makeDirectory(options.currentDirectory);
  currentDirectoryPath = root.at(options.currentDirectory);
  realHost = std::make_unique<PosixFileSystem>(currentDirectoryPath);
  host = options.host != nullptr ? options.host : realHost.get();
  // Adds C: only when the test has not mapped it.
  options.drives.try_emplace('C', "");
  for (const auto& [letter, directory] : options.drives) {
    environment_.push_back(std::string("TOLVEX_DRIVE_") + letter + "=" + root.at(directory));
  }
  environment_.insert(environment_.end(), options.environment.begin(), options.environment.end());
  makeProgram();
}

void TestWorld::useHost(HostFileSystem& other) {
  host = &other;
  // Released in reverse order of making, before makeProgram() replaces the services they were
  // built from.
  program.reset();
  console.reset();
  makeProgram();
}

void TestWorld::makeProgram() {
  services = std::make_unique<Services>(*host, Environment(environment_), HostEncoding(true));
  console = std::make_unique<Console>(services->failures, terminal, standardOutput);
  program = std::make_unique<Program>(*services, *console, standardError);
}

int TestWorld::run(const std::vector<std::string>& arguments) {
  return program->run(arguments);
}

}  // namespace tolvex::test
