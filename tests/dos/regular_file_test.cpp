// The one open of a regular file: each kind of entry, for reading and for
// writing, never waiting.
#include "dos/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace tolvex {
namespace {

TEST(RegularFileTest, OnlyARegularFileIsKeptAndNoOpenWaits) {
  test::TempDir root;
  root.writeFile("FILE", "bytes");
  root.makeDirectory("DIRECTORY");
  ASSERT_EQ(::mkfifo(root.at("FIFO").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("/dev/null", root.at("DEVICE").c_str()), 0);
  ASSERT_EQ(::symlink(root.at("FILE").c_str(), root.at("LINK").c_str()), 0);
  struct Case {
    const char* name;
    int flags;
    bool kept;
    std::string told;  // failureText() when not kept
  };
  const Case cases[] = {
      {"FILE", O_RDONLY, true, ""},
      {"FILE", O_RDWR, true, ""},
      {"LINK", O_RDONLY, true, ""},
      {"LINK", O_RDWR | O_NOFOLLOW, false, "Too many levels of symbolic links"},
      {"DIRECTORY", O_RDONLY, false, "it is a directory"},
      {"DIRECTORY", O_RDWR, false, "it is a directory"},
      // A FIFO's open for reading would wait for a writer, for writing for
      // a reader; a terminal's for a carrier.
      {"FIFO", O_RDONLY, false, "it is no regular file (a FIFO, a device or a socket)"},
      {"FIFO", O_RDWR, false, "it is no regular file (a FIFO, a device or a socket)"},
      {"DEVICE", O_RDONLY, false, "it is no regular file (a FIFO, a device or a socket)"},
      {"MISSING", O_RDONLY, false, "No such file or directory"},
  };
  PosixFileSystem host;
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + " with flags " + std::to_string(c.flags);
    const RegularFileOpen opened = openRegularFile(host, root.at(c.name), c.flags);
    EXPECT_EQ(opened.opened(), c.kept) << what;
    if (opened.opened()) {
      EXPECT_TRUE(opened.info.regular) << what;
      EXPECT_TRUE(opened.info.ownedByUser) << what;
      host.close(opened.fd);
    } else {
      EXPECT_EQ(opened.failureText(), c.told) << what;
    }
  }
  // A FIFO opened for writing without a reader is refused by the host
  // itself (ENXIO) rather than waited on.
  const RegularFileOpen writing = openRegularFile(host, root.at("FIFO"), O_WRONLY);
  EXPECT_FALSE(writing.opened());
  EXPECT_EQ(writing.error, -ENXIO);
}

}  // namespace
}  // namespace tolvex
