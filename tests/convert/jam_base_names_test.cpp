#include "convert/jam_base_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/gecho/jam_path_rule.h"
#include "support/faulty_file_system.h"
#include "support/gecho_fixture.h"

namespace tolvex::test {
namespace {

// The JAM base paths the reader gave the areas, in file order.
std::vector<std::string> pathsOf(const FirstPhases& phases) {
  std::vector<std::string> paths;
  for (const HudsonArea& area : phases.read.areas) paths.push_back(area.jamBasePath.str());
  return paths;
}

// The paths given to areas with these tags, read from a fresh installation.
std::vector<std::string> pathsForTags(const std::vector<std::string>& tags) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  for (std::size_t i = 0; i < tags.size(); ++i)
    areas.add(hudsonArea(tags[i], static_cast<std::uint16_t>(i + 1)));
  installGecho(world, areas);
  FirstPhases phases(world);
  EXPECT_EQ(phases.readAreas(), -1) << world.standardError.text();
  EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
  return pathsOf(phases);
}

// A name the file system chose: eight letters or digits in C:\JAM\.
bool isChosenByTheFileSystem(const std::string& path) {
  if (path.size() != 15 || path.rfind("C:\\JAM\\", 0) != 0) return false;
  for (std::size_t i = 7; i < path.size(); ++i) {
    if (!std::isupper(static_cast<unsigned char>(path[i])) &&
        !std::isdigit(static_cast<unsigned char>(path[i]))) {
      return false;
    }
  }
  return true;
}

TEST(JamBaseNames, StemsFromTags) {
  const std::pair<std::string, std::string> cases[] = {
      {"FIDO.SYSOP", "FIDOSYS"},
      {"NETMAIL", "NETMAIL"},
      {"LONGAREANAME", "LONGAREA"},
      {"R34.ADVERTISE", "R34ADV"},
      {"ABCDEFGHIJ.KLMNO", "ABCDEKLM"},
      {".ABC", "ABC"},
      {"ABC.", "ABC"},
      {"A.B.C", "AB.C"},
      {"fido.sysop", "fidosys"},
      {"NET MAIL", "NET MAIL"},
      {"..\\X", ".\\X"},
      {"", ""},
  };
  for (const auto& [tag, stem] : cases) {
    EXPECT_EQ(jamBaseNameStem(ShortString(tag)).str(), stem) << tag;
  }
}

TEST(JamBaseNames, ASecondAreaWithTheSameStemGetsANameTheFileSystemChooses) {
  struct Case {
    std::vector<std::string> tags;
    std::string firstPath;
  };
  const Case cases[] = {
      {{"FIDO.SYSOP", "FIDO.SYSTEM"}, "C:\\JAM\\FIDOSYS"},
      {{"NETMAIL1", "NETMAIL10"}, "C:\\JAM\\NETMAIL1"},
      // One DOS file, whatever the letter case.
      {{"fido.sysop", "FIDO.SYSOP"}, "C:\\JAM\\fidosys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tags[1]);
    const std::vector<std::string> paths = pathsForTags(c.tags);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], c.firstPath);
    EXPECT_TRUE(isChosenByTheFileSystem(paths[1])) << paths[1];
  }
}

TEST(JamBaseNames, TheStemIsDerivedFromTheTagCutTo51Characters) {
  // Whole, the first tag would give AAAAAXYZ and the second BBBBBXYZ.
  EXPECT_EQ(pathsForTags({std::string(52, 'A') + ".XYZ", std::string(50, 'B') + ".XYZ",
                          std::string(47, 'C') + ".XYZ"}),
            (std::vector<std::string>{"C:\\JAM\\AAAAAAAA", "C:\\JAM\\BBBBB", "C:\\JAM\\CCCCCXYZ"}));
}

TEST(JamBaseNames, HostileTagsNeverNameAnythingOutsideTheJamBaseDirectory) {
  const std::vector<std::string> tags = {
      "..\\X", "A.B.C", "NET MAIL", "C:X",  std::string("\x01\x02\x07", 3), "A*B|C", "", "A/B",
      "NUL%",  "NUL",   "con",      "LPT1", "LONGAREANAMES.WITH.DOTS"};
  WorldOptions options = gechoWorldOptions();
  TestWorld world(options);
  AreaFileBuilder areas;
  for (const std::string& tag : tags) areas.add(hudsonArea(tag, 1));
  installGecho(world, areas);
  const std::set<std::string> rootBefore = directoryNames(world, "");
  const std::set<std::string> gechoBefore = directoryNames(world, kGechoDirectory);
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();

  const std::vector<std::string> paths = pathsOf(phases);
  ASSERT_EQ(paths.size(), tags.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_TRUE(isValidJamBasePath(ShortString(paths[i]))) << paths[i];
    EXPECT_EQ(paths[i].rfind("C:\\JAM\\", 0), 0u) << paths[i];
  }
  EXPECT_TRUE(isChosenByTheFileSystem(paths[0])) << paths[0];
  // DOS device names are no JAM bases: the converter would write to the device.
  for (std::size_t device : {10, 11, 12}) {
    EXPECT_TRUE(isChosenByTheFileSystem(paths[device])) << tags[device] << " " << paths[device];
  }
  EXPECT_EQ(paths.back(), "C:\\JAM\\LONGAWIT");
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size());
  EXPECT_EQ(directoryNames(world, ""), rootBefore);
  EXPECT_EQ(directoryNames(world, kGechoDirectory), gechoBefore);
  EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
}

// Forwards to the real host file system, refusing the creates it is told to.
// A create in the JAM directory is a probe when it tries the derived name or
// a name created before (a chosen name being checked); otherwise it is the
// file system choosing a unique name.
class RefusingCreates : public FaultyFileSystem {
 public:
  RefusingCreates(HostFileSystem& inner, std::function<bool(bool probe)> refuse)
      : FaultyFileSystem(inner), refuse_(std::move(refuse)) {}

  int uniqueFileCreates = 0;

  /// Every create in the JAM directory, probes and unique files.
  int creates() const { return static_cast<int>(created_.size()); }
  /// The host paths of those creates.
  const std::set<std::string>& createdPaths() const { return created_; }

  int open(const std::string& path, int flags, mode_t mode) override {
    if ((flags & O_CREAT) != 0 && path.find("/JAM/") != std::string::npos) {
      const bool probe = path.ends_with("/FIDOSYS") || created_.contains(path);
      if (!probe) ++uniqueFileCreates;
      created_.insert(path);
      if (refuse_(probe)) return -EACCES;
    }
    return FaultyFileSystem::open(path, flags, mode);
  }

 private:
  std::function<bool(bool probe)> refuse_;
  std::set<std::string> created_;
};

// A GEcho world whose host creates in the JAM directory go through a
// RefusingCreates.
struct WatchedCreatesWorld {
  explicit WatchedCreatesWorld(std::function<bool(bool probe)> refuse)
      : world(gechoWorldOptions()) {
    host = std::make_unique<RefusingCreates>(*world.realHost, std::move(refuse));
    world.useHost(*host);
  }

  // Declared first, so that the world's services, which use it, go first.
  std::unique_ptr<RefusingCreates> host;
  TestWorld world;
};

TEST(JamBaseNames, ExistingJamBasesOnDiskAreNotHandedOutAndStayIntact) {
  // As the first area, and after another area has shown that the directory
  // takes new files (its later names are then checked against its listing).
  for (const bool afterAnotherArea : {false, true}) {
    for (const std::string existing :
         {"FIDOSYS.JHR", "fidosys.jdt", "FidoSys.JDX", "FIDOSYS.jlr", "FIDOSYS", "fidosys"}) {
      SCOPED_TRACE(existing + (afterAnotherArea ? " after NETMAIL" : ""));
      TestWorld world(gechoWorldOptions());
      AreaFileBuilder areas;
      if (afterAnotherArea) areas.add(hudsonArea("NETMAIL", 2));
      installGecho(world, areas.add(hudsonArea("FIDO.SYSOP", 1)));
      world.root.writeFile(std::string(kJamDirectory) + "/" + existing, "JAM base contents");
      FirstPhases phases(world);
      ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
      EXPECT_TRUE(isChosenByTheFileSystem(pathsOf(phases).back())) << pathsOf(phases).back();
      EXPECT_EQ(directoryNames(world, kJamDirectory), std::set<std::string>{existing});
      EXPECT_EQ(world.root.readFile(std::string(kJamDirectory) + "/" + existing),
                "JAM base contents");
    }
  }
}

TEST(JamBaseNames, ATagThatReachesIntoASubdirectoryOrThroughALinkGetsANameTheFileSystemChooses) {
  WatchedCreatesWorld watched([](bool) { return false; });
  TestWorld& world = watched.world;
  RefusingCreates& host = *watched.host;
  installGecho(world, AreaFileBuilder()
                          .add(hudsonArea("OLD\\ECHO", 1))
                          .add(hudsonArea("R34\\SYSOP.X", 2))
                          .add(hudsonArea("OLD/ECHO", 3)));
  // Named like the tags' prefixes: a subdirectory, and a link to a directory
  // outside the JAM tree.
  world.root.makeDirectory("JAM/OLD");
  world.root.makeDirectory("ELSEWHERE");
  std::filesystem::create_directory_symlink(world.root.at("ELSEWHERE"), world.root.at("JAM/R34"));
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();

  for (const std::string& path : pathsOf(phases)) {
    EXPECT_TRUE(isChosenByTheFileSystem(path)) << path;
  }
  for (const std::string& path : host.createdPaths()) {
    EXPECT_EQ(std::filesystem::path(path).parent_path(), world.root.at("JAM")) << path;
  }
  EXPECT_TRUE(directoryNames(world, "JAM/OLD").empty());
  EXPECT_TRUE(directoryNames(world, "ELSEWHERE").empty());
  EXPECT_EQ(directoryNames(world, kJamDirectory), (std::set<std::string>{"OLD", "R34"}));
}

TEST(JamBaseNames, OneProbeFileShowsThatTheDirectoryTakesNewFiles) {
  WatchedCreatesWorld watched([](bool) { return false; });
  TestWorld& world = watched.world;
  RefusingCreates& host = *watched.host;
  installGecho(world, AreaFileBuilder()
                          .add(hudsonArea("NETMAIL", 1))
                          .add(hudsonArea("FIDO.SYSOP", 2))
                          .add(hudsonArea("BADMAIL", 3)));
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  EXPECT_EQ(pathsOf(phases),
            (std::vector<std::string>{"C:\\JAM\\NETMAIL", "C:\\JAM\\FIDOSYS", "C:\\JAM\\BADMAIL"}));
  EXPECT_EQ(host.creates(), 1);
  EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
}

TEST(JamBaseNames, JamBasesThatTheAreaFileNamesAreNotHandedOutAgain) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.add(hudsonArea("FIDO.SYSOP", 1));
  areas.add(hudsonArea("NETMAIL", 2));
  // Named later in the file, and in other spellings of the same paths.
  areas.add(jamArea("FIDO.SYSOP.JAM", 3, "c:\\jam\\fidosys"));
  areas.add(jamArea("NETMAIL.JAM", 4, "C:/JAM/NETMAIL"));
  installGecho(world, areas);
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  for (const std::string& path : pathsOf(phases))
    EXPECT_TRUE(isChosenByTheFileSystem(path)) << path;
}

// The DOS path of a host path on a letter without a mapping, which stands for
// the host root: E:\TMP\... for /tmp/...
std::string onUnmappedLetter(const std::string& hostPath) {
  std::string path = "E:" + hostPath;
  for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return path;
}

TEST(JamBaseNames, AliasedDrivesCannotHandOutOneBaseTwice) {
  WorldOptions options = gechoWorldOptions();
  options.drives = {{'D', kJamDirectory}};  // D: is C:\JAM
  TestWorld world(options);
  const std::string jamOnE = onUnmappedLetter(world.root.at(kJamDirectory));
  AreaFileBuilder areas;
  areas.add(hudsonArea("NETMAIL", 1));
  areas.add(hudsonArea("FIDO.SYSOP", 2));
  areas.add(hudsonArea("LOCAL", 3));
  // JAM bases the file names through the other drives.
  areas.add(jamArea("NETMAIL.JAM", 4, "D:\\NETMAIL"));
  areas.add(jamArea("FIDO.JAM", 5, jamOnE + "\\FIDOSYS"));
  installGecho(world, areas);
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  const std::vector<std::string> paths = pathsOf(phases);
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_TRUE(isChosenByTheFileSystem(paths[0])) << paths[0];
  EXPECT_TRUE(isChosenByTheFileSystem(paths[1])) << paths[1];
  EXPECT_EQ(paths[2], "C:\\JAM\\LOCAL");

  // What an operator might type at F3 for another area.
  EXPECT_FALSE(phases.names.claim("D:\\LOCAL"));
  EXPECT_FALSE(phases.names.claim(ShortString(jamOnE + "\\LOCAL")));
  EXPECT_TRUE(phases.names.claim("D:\\OTHER"));
  EXPECT_FALSE(phases.names.claim("C:\\JAM\\OTHER"));
  EXPECT_FALSE(phases.names.claim(ShortString(jamOnE + "\\OTHER")));
  EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
}

TEST(JamBaseNames, ClaimRefusesLongNamesAndPathsHandedOutInAnyCase) {
  TestWorld world(gechoWorldOptions());
  installGecho(world, AreaFileBuilder().add(hudsonArea("NETMAIL", 1)));
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  EXPECT_FALSE(phases.names.claim("C:\\JAM\\ABCDEFGHI"));
  EXPECT_TRUE(phases.names.claim("C:\\JAM\\ABCDEFGH"));
  EXPECT_FALSE(phases.names.claim("C:\\JAM\\ABCDEFGH"));
  EXPECT_FALSE(phases.names.claim("C:\\JAM\\abcdefgh "));
  EXPECT_FALSE(phases.names.claim("C:\\JAM\\netmail"));
  EXPECT_FALSE(phases.names.claim("C:\\NOWHERE\\X"));
  EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
}

TEST(JamBaseNames, NoUniqueNameEndsWithExitCode6) {
  struct Case {
    const char* name;
    std::function<bool(bool probe)> refuse;
    int uniqueFileCreates;
  };
  const Case cases[] = {
      {"no file can be created", [](bool) { return true; }, 1},
      // Every name the file system chooses fails its own probe: asked 100 times.
      {"every chosen name fails", [](bool probe) { return probe; }, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedCreatesWorld watched(c.refuse);
    TestWorld& world = watched.world;
    RefusingCreates& host = *watched.host;
    installGecho(world, AreaFileBuilder().add(hudsonArea("FIDO.SYSOP", 1)));
    EXPECT_EQ(world.run({"C:\\JAM"}), 6);
    EXPECT_EQ(world.standardError.text(), "\r\nUnable to create unique filename in dir C:\\JAM\\");
    EXPECT_EQ(host.uniqueFileCreates, c.uniqueFileCreates);
    EXPECT_FALSE(world.program->gechoFiles.areaFileOpen);
    EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
  }
}

}  // namespace
}  // namespace tolvex::test
