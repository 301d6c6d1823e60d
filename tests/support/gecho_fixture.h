// GEcho installations for tests: SETUP.GE, AREAFILE.GE and a JAM base
// directory written into a TestWorld's drive C:, and the phases run directly.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "convert/area_reader.h"
#include "convert/jam_base_names.h"
#include "fixtures/area_file_builder.h"
#include "support/test_world.h"

namespace tolvex {

/// An area as a failing test shows it.
void PrintTo(const HudsonArea& area, std::ostream* out);

}  // namespace tolvex

namespace tolvex::test {

/// An untagged area as the reader lists it.
HudsonArea listedArea(std::uint32_t recordOffset, std::uint16_t board, const std::string& tag,
                      const std::string& jamBasePath);

/// Where the fixtures put things, relative to the root of drive C:.
inline constexpr char kGechoDirectory[] = "FIDO";
inline constexpr char kJamDirectory[] = "JAM";

/// A world whose current directory is C:\FIDO, with a JAM base directory C:\JAM.
WorldOptions gechoWorldOptions(std::vector<std::string> environment = {});

/// Writes SETUP.GE (revision 2 unless told) into a directory of drive C:.
void writeSetup(TestWorld& world, const std::string& directory = kGechoDirectory,
                std::uint16_t revision = 2);
/// Writes AREAFILE.GE into a directory of drive C:.
void writeAreaFile(TestWorld& world, const AreaFileBuilder& areas,
                   const std::string& directory = kGechoDirectory);
/// SETUP.GE and AREAFILE.GE in C:\FIDO and an empty C:\JAM.
void installGecho(TestWorld& world, const AreaFileBuilder& areas);

/// The first phases of a run, run one by one on a world as the main
/// sequence runs them: a phase that ends the run ends it as the main
/// sequence does, and a failure of a service ends it through the program's
/// failure handler, which is installed here.
class FirstPhases {
 public:
  explicit FirstPhases(TestWorld& world);

  /// The setup check on a JAM base argument, taken as the main sequence
  /// takes it from the command line; the exit code it ends the run with, or
  /// -1 when it returns the setup.
  int checkSetup(const std::string& jamBasePath = "C:\\JAM");
  /// The setup check, then the area reader; the exit code they end the run
  /// with, or -1 when both return.
  int readAreas(const std::string& jamBasePath = "C:\\JAM");

  TestWorld& world;
  GechoSetup setup;
  AreasRead read;
  /// The JAM base paths handed out in the reading.
  JamBaseNames names;

 private:
  /// Runs a phase; its exit code, or -1 with `found` set when it returns.
  template <typename Value>
  int ending(const std::function<Result<Value>()>& phase, Value& found);
};

/// The host names in a directory of drive C: (for "nothing new on disk").
std::set<std::string> directoryNames(TestWorld& world, const std::string& directory);

}  // namespace tolvex::test
