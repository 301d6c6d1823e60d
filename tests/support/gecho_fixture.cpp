/*
 * Writes small GEcho installations onto a TestWorld's drive and runs the setup check and the area
 * reader on them directly. Both phases go through ending, which folds their outcome into one
 * integer: an exit code when the run ended, -1 when it went on. The reader needs the setup that
 * the check stores, so readAreas runs checkSetup itself first.
 */
#include "support/gecho_fixture.h"

#include <filesystem>
#include <ostream>

#include "convert/command_tail.h"
#include "convert/setup_check.h"

namespace tolvex {

void PrintTo(const HudsonArea& area, std::ostream* out) {
  *out << "{" << area.recordOffset << ", " << area.board << ", \"" << area.tag.str() << "\", \""
       << area.jamBasePath.str() << "\"" << (area.tagged ? ", tagged" : "") << "}";
}

}  // namespace tolvex

namespace tolvex::test {

HudsonArea listedArea(std::uint32_t recordOffset, std::uint16_t board, const std::string& tag,
                      const std::string& jamBasePath) {
  HudsonArea area;
  area.recordOffset = recordOffset;
  area.board = board;
  area.tag = ShortString(tag);
  area.jamBasePath = ShortString(jamBasePath);
  return area;
}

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

FirstPhases::FirstPhases(TestWorld& phasesWorld)
    : world(phasesWorld), names(phasesWorld.services->files, phasesWorld.services->text) {
  Program& program = *world.program;
  // The handler holds a reference to the program, not to this object, so it stays usable for as
  // long as the world's program lives.
  world.services->failures.install(
      [&program](const Failure& failure) { program.failureHandler(failure); });
}

template <typename Value>
int FirstPhases::ending(const std::function<Result<Value>()>& phase, Value& found) {
  // A run can end in two ways: by a Result that says so, or by a ProgramExit thrown from within
  // the phase. Both come back as an exit code, and then `found` keeps what it held before.
  try {
    Result<Value> result = phase();
    if (result.ended()) return world.program->endRun(result.end());
    found = std::move(result.value());
  } catch (const ProgramExit& exit) {
    return exit.exitCode;
  }
  return -1;
}

int FirstPhases::checkSetup(const std::string& jamBasePath) {
  Program& program = *world.program;
  return ending<GechoSetup>(
      [&] {
        return checkGechoSetup(*world.services, *world.console, program.gechoFiles,
                               jamBasePathFromTail(ShortString(jamBasePath)));
      },
      setup);
}

int FirstPhases::readAreas(const std::string& jamBasePath) {
  const int setupEnd = checkSetup(jamBasePath);
  // Only -1 means go on; an exit code of 0 ends the run here too.
  if (setupEnd != -1) return setupEnd;
  Program& program = *world.program;
  return ending<AreasRead>(
      [&] {
        return readHudsonAreas(*world.services, *world.console, program.gechoFiles, setup, names);
      },
      read);
}

std::set<std::string> directoryNames(TestWorld& world, const std::string& directory) {
  // A set is sorted, so comparing two listings does not depend on the order the directory gives
  // its entries in.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(world.root.at(directory))) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace tolvex::test
