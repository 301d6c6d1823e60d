/*
 * Locates the user file and the last-read file, loads both into memory, settles the user file's
 * record layout and decodes its users. The fields of the result tell the endings apart: a
 * description alone when nothing is to be carried, a refusal, a failure, or the data read. Lookups
 * and reads share one error string, tested after each stage before the next relies on it. Decoding
 * comes last, as it needs the layout.
 */
#include "move/last_read_source.h"

#include <fcntl.h>

#include "dos/drive_map.h"
#include "dos/environment.h"
#include "dos/folded_directory_cache.h"
#include "dos/host_file_system.h"
#include "dos/regular_file.h"
#include "formats/hudson/hudson_layout.h"
#include "formats/little_endian.h"
#include "text/code_page.h"

namespace tolvex {

namespace {

using namespace user_file_layout;

/// The host path of a DOS name in a host directory, found in any letter
/// case; nothing when no entry has the name, or (with `error`) when the
/// directory cannot be listed.
std::optional<std::string> findBeside(FoldedDirectoryCache& names, const std::string& directory,
                                      const char* name, std::string& error) {
  int listError = 0;
  const FoldedEntry* entry = names.find(directory, name, listError);
  // The first error is kept, so a second lookup cannot hide it. Callers have to test `error` too,
  // as a directory that cannot be listed also gives nothing.
  if (listError < 0 && error.empty()) {
    error = "cannot list " + directory + ": " + hostErrorText(listError);
  }
  if (entry == nullptr) return std::nullopt;
  return joinHostPath(directory, entry->hostName);
}

// USERS.BBS gives ".", /USERS.BBS gives "/" and /bbs/USERS.BBS gives "/bbs".
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

/// Reads a whole regular file; false, with `error` (host text), when it
/// cannot be.
bool readWhole(HostFileSystem& host, const std::string& path, std::string& bytes,
               std::vector<NamedFile>& read, std::string& error) {
  const RegularFileOpen opened = openRegularFile(host, path, O_RDONLY);
  if (!opened.opened()) {
    error = "cannot read " + path + ": " + opened.failureText();
    return false;
  }
  const int readError = readToEnd(host, opened.fd, bytes);
  // Closed before the result is tested, so that a failed read leaves no descriptor open.
  host.close(opened.fd);
  if (readError < 0) {
    error = "cannot read " + path + ": " + hostErrorText(readError);
    return false;
  }
  // Device and inode identify the file whatever path leads to it; one that failed to read is not
  // listed.
  read.push_back({path, {opened.info.device, opened.info.inode}});
  return true;
}

// A missing index, or an entry that is no regular file, gives nothing and leaves `error` alone; a
// directory that cannot be listed sets it.
std::optional<std::uint64_t> userIndexLength(HostFileSystem& host, FoldedDirectoryCache& names,
                                             const std::string& directory, std::string& error) {
  const std::optional<std::string> path = findBeside(names, directory, kUserIndexFileName, error);
  if (!path) return std::nullopt;
  const HostEntryInfo info = host.inspect(*path);
  if (!info.regular) return std::nullopt;
  return static_cast<std::uint64_t>(info.size);
}

/// The version word at the start of MESSAGES.RA in the directory the
/// variable RA names.
std::optional<std::uint16_t> remoteAccessVersion(DosFiles& files, const Environment& environment,
                                                 const HostEncoding& encoding) {
  std::string directory = environment.environmentValue("RA", encoding).str();
  directory = directory.substr(0, directory.find(' '));
  if (directory.empty()) return std::nullopt;
  if (directory.back() != '\\') directory += '\\';
  FileHandle handle = 0;
  if (!files.fileOpen(files.fullPath(ShortString(directory + kRaMessagesFileName)), readOnly,
                      handle)) {
    return std::nullopt;
  }
  unsigned char version[2] = {};
  const unsigned got = files.fileRead(handle, version, sizeof version);
  files.fileClose(handle);
  // A file shorter than two bytes gives no version rather than one padded with zeros.
  if (got != sizeof version) return std::nullopt;
  return wordAt(version, 0);
}

std::string layoutRefusal(const UserLayoutChoice& choice, std::uint64_t size) {
  const std::string bytes = "its " + std::to_string(size) + " bytes ";
  switch (choice.finding) {
    case UserLayoutFinding::chosen:
      break;
    case UserLayoutFinding::notWholeRecords:
      return bytes + "are no whole number of " + std::to_string(userRecordSize(choice.layout)) +
             "-byte records";
    case UserLayoutFinding::fitsNeither:
      return bytes + "are a whole number of neither 158-byte nor 1016-byte records";
    // A size fits both at multiples of 80264 bytes, which are 508 records of 158 bytes or 79 of
    // 1016.
    case UserLayoutFinding::fitsBoth:
      return bytes + "fit 158-byte and 1016-byte records alike, and neither " + kUserIndexFileName +
             " nor " + kRaMessagesFileName + " tells which (name the layout with --users-format)";
  }
  return bytes + "cannot be read as users";
}

}  // namespace

LastReadSource findLastReadSource(HostFileSystem& host, DosFiles& files,
                                  const Environment& environment, const HostEncoding& encoding,
                                  const std::string& hudsonDirectory,
                                  const LastReadRequest& request) {
  LastReadSource source;
  if (request.off) {
    source.description = "left alone (--no-lastread)";
    return source;
  }
  FoldedDirectoryCache names(host, encoding);
  std::string error;
  const std::optional<std::string> lastReadPath =
      findBeside(names, hudsonDirectory, hudson_layout::kLastReadFileName, error);
  const std::optional<std::string> usersPath =
      request.usersFile
          ? std::optional(normalizeHostPath(*request.usersFile, host.currentDirectory()))
          : findBeside(names, hudsonDirectory, kUserFileName, error);
  // Tested before the missing names are: a directory that cannot be listed must end as a failure,
  // not pass for one without the files.
  if (!error.empty()) {
    source.failure = error;
    return source;
  }
  // Returns a copy of `source` as it stands, so a refusal after the reads still lists the files
  // read.
  const auto refuse = [&](const std::string& why) {
    source.refusal = why;
    source.description = "left out";
    return source;
  };
  if (!request.usersFile && (!lastReadPath || !usersPath)) {
    source.description =
        !lastReadPath && !usersPath
            ? std::string("none (no ") + hudson_layout::kLastReadFileName + " or " + kUserFileName +
                  " beside the Hudson base)"
            : std::string("none (") +
                  (lastReadPath ? hudson_layout::kLastReadFileName : kUserFileName) + " but no " +
                  (lastReadPath ? kUserFileName : hudson_layout::kLastReadFileName) +
                  " beside the Hudson base; --users names a user file elsewhere)";
    return source;
  }
  // Without a last-read file this is reached just when the user file was named; past it both paths
  // hold a value.
  if (!lastReadPath) {
    return refuse(std::string(hudson_layout::kLastReadFileName) + " is not in " + hudsonDirectory +
                  ", where the Hudson base is");
  }
  UsersLastReads read;
  read.key = request.key;
  std::string userBytes;
  if (!readWhole(host, *usersPath, userBytes, source.files, error) ||
      !readWhole(host, *lastReadPath, read.lastRead, source.files, error)) {
    source.failure = error;
    return source;
  }
  // Gathered even when the request names a layout, so an index directory that cannot be listed is
  // a failure then too.
  const UserLayoutClues clues{userIndexLength(host, names, directoryOf(*usersPath), error),
                              remoteAccessVersion(files, environment, encoding)};
  if (!error.empty()) {
    source.failure = error;
    return source;
  }
  const UserLayoutChoice choice = chooseUserLayout(userBytes.size(), request.layout, clues);
  if (choice.finding != UserLayoutFinding::chosen) {
    return refuse(*usersPath + " cannot be used as the BBS's user file: " +
                  layoutRefusal(choice, userBytes.size()));
  }
  read.users = decodeUsers(bytesOf(userBytes), choice.layout);
  // Built before `read` is moved into the result, as it counts the users.
  source.description = std::to_string(read.users.size()) + " users of " + *usersPath + " (" +
                       std::to_string(userRecordSize(choice.layout)) + "-byte records), " +
                       *lastReadPath + "; UserID " +
                       (request.key == LastReadKey::crc ? "the name's CRC" : "the record number");
  source.read = std::move(read);
  return source;
}

}  // namespace tolvex
