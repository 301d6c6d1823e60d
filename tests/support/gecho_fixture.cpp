#include "support/gecho_fixture.h"

#include <filesystem>

#include "convert/command_tail.h"

namespace tolvex::test {

WorldOptions gechoWorldOptions(std::vector<std::string> environment) {
  WorldOptions options;
  options.currentDirectory = kGechoDirectory;
  options.environment = std::move(environment);
  return options;
}

void writeSetup(TestWorld& world, const std::string& directory, std::uint16_t revision) {
  world.root.writeFile(directory + "/SETUP.GE", setupFileImage(revision));
}

void writeAreaFile(TestWorld& world, const AreaFileBuilder& areas, const std::string& directory) {
  world.root.writeFile(directory + "/AREAFILE.GE", areas.bytes());
}

void installGecho(TestWorld& world, const AreaFileBuilder& areas) {
  writeSetup(world);
  writeAreaFile(world, areas);
  world.root.makeDirectory(kJamDirectory);
}

void prepareForPhases(TestWorld& world, const std::string& jamBasePath) {
  Program& program = *world.program;
  world.services->failures.install(
      [&program](const Failure& failure) { program.failureHandler(failure); });
  program.vars.jamBasePath = jamBasePathFromTail(ShortString(jamBasePath));
}

int exitCodeOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const ProgramExit& exit) {
    return exit.exitCode;
  }
  return -1;
}

int readAreas(TestWorld& world, const std::string& jamBasePath) {
  prepareForPhases(world, jamBasePath);
  return exitCodeOf([&] {
    world.program->checkGechoSetup();
    world.program->readHudsonAreas();
  });
}

std::vector<std::string> listItems(TestWorld& world, ListHandle list) {
  std::vector<std::string> items;
  StringLists& lists = world.services->lists;
  for (unsigned i = 1; i <= lists.listCount(list); ++i)
    items.push_back(lists.listGet(list, i).str());
  return items;
}

std::set<std::string> directoryNames(TestWorld& world, const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(world.root.at(directory))) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace tolvex::test
