// GEcho installations for tests: SETUP.GE, AREAFILE.GE and a JAM base
// directory written into a TestWorld's drive C:, and the phases run directly.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fixtures/area_file_builder.h"
#include "support/test_world.h"
#include "text/string_list.h"

namespace tolvex::test {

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

/// Installs the program's failure handler and sets `jamBasePath` from a
/// command tail by the driver's own rule, so the phases can be run one by one.
void prepareForPhases(TestWorld& world, const std::string& jamBasePath = "C:\\JAM");

/// Runs a step; the exit code it ends the run with, or -1 when it returns.
int exitCodeOf(const std::function<void()>& step);

/// checkGechoSetup and readHudsonAreas on the world, as the driver runs them;
/// the exit code they end with, or -1 when both return.
int readAreas(TestWorld& world, const std::string& jamBasePath = "C:\\JAM");

/// Every item of a list, in order.
std::vector<std::string> listItems(TestWorld& world, ListHandle list);

/// The host names in a directory of drive C: (for "nothing new on disk").
std::set<std::string> directoryNames(TestWorld& world, const std::string& directory);

}  // namespace tolvex::test
