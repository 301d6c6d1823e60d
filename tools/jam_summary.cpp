// jam-summary: what a JAM base holds, in a few lines per base.
//
// For each JAM base path given (a DOS path without extension, mapped as
// tolvex maps it: TOLVEX_DRIVE_<L>), the number of messages and the header
// of the first: its number, sender and receiver with their addresses, the
// subject, the date written and the attributes; then the number of
// last-read records, and with --user NAME that user's (found by the JAM CRC
// of the name, as a BBS finds it) with the subject of the message it
// points at. The bases are read by the
// project's strict JAM reader, so a base it refuses is named with the
// reason. Texts are code page 437, shown in the locale's encoding.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/environment.h"
#include "dos/host_file_system.h"
#include "formats/jam/jam_crc.h"
#include "formats/jam/jam_date.h"
#include "formats/jam/jam_reader.h"
#include "text/code_page.h"
#include "text/failure.h"

namespace {

using namespace tolvex;

constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "Usage: jam-summary [--user NAME] JAMPATH...\n"
    "Shows for each JAM base (a DOS path without extension; TOLVEX_DRIVE_<L> maps\n"
    "drive L) how many messages it holds, the header of the first and how many\n"
    "last-read records it has; with --user, that user's last-read record.\n";

// Code page 437 text for the host; control bytes are shown as dots, so that
// no name can act on the terminal.
std::string hostText(const std::string& dosText, const HostEncoding& encoding) {
  std::string shown = dosText;
  for (char& c : shown) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) c = '.';
  }
  return encoding.toHost(shown);
}

std::string fieldText(const JamMessage& message, std::uint16_t loId, const HostEncoding& encoding) {
  const std::string* data = message.field(loId);
  return data == nullptr ? "" : hostText(*data, encoding);
}

std::string person(const JamMessage& message, std::uint16_t name, std::uint16_t address,
                   const HostEncoding& encoding) {
  std::string text = fieldText(message, name, encoding);
  const std::string where = fieldText(message, address, encoding);
  if (!where.empty()) text += " (" + where + ")";
  return text;
}

std::string dateText(std::uint32_t date) {
  const WallClock time = wallClockOf(date);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u", time.year, time.month, time.day,
                time.hour, time.minute);
  return text;
}

std::string attributeNames(std::uint32_t attribute) {
  struct Name {
    std::uint32_t bit;
    const char* name;
  };
  static const Name kNames[] = {{jam_attr::kLocal, "local"},
                                {jam_attr::kInTransit, "in transit"},
                                {jam_attr::kPrivate, "private"},
                                {jam_attr::kRead, "read"},
                                {jam_attr::kSent, "sent"},
                                {jam_attr::kKillSent, "kill/sent"},
                                {jam_attr::kHold, "hold"},
                                {jam_attr::kCrash, "crash"},
                                {jam_attr::kFileRequest, "file request"},
                                {jam_attr::kFileAttach, "file attach"},
                                {jam_attr::kReceiptRequest, "receipt request"},
                                {jam_attr::kTypeLocal, "local area"},
                                {jam_attr::kTypeEcho, "echomail"},
                                {jam_attr::kTypeNet, "netmail"},
                                {jam_attr::kDeleted, "deleted"}};
  std::string names;
  for (const Name& name : kNames) {
    if ((attribute & name.bit) == 0) continue;
    if (!names.empty()) names += ", ";
    names += name.name;
  }
  return names.empty() ? "none" : names;
}

// A user's last-read record: the first whose UserCRC is their name's.
void showLastRead(const JamBaseImage& base, const std::string& user, const std::string& dosName,
                  const HostEncoding& encoding) {
  const std::uint32_t crc = jamCrc(dosName);
  for (const JamLastReadRecord& record : base.lastReads) {
    if (record.userCrc != crc || record.deleted()) continue;
    std::cout << "  " << user << " last read #" << record.lastReadMsg << " (highest #"
              << record.highReadMsg << ")";
    for (const JamMessage& message : base.messages) {
      if (message.number != record.lastReadMsg) continue;
      std::cout << ": " << fieldText(message, jam_subfield::kSubject, encoding) << ", written "
                << dateText(message.header.dateWritten);
    }
    std::cout << '\n';
    return;
  }
  std::cout << "  " << user << " has no last-read record\n";
}

void showBase(const std::string& path, const JamBaseImage& base, const HostEncoding& encoding) {
  const std::size_t count = base.messages.size();
  const std::size_t lastReads = base.lastReads.size();
  std::cout << path << ": " << count << (count == 1 ? " message, " : " messages, ") << lastReads
            << (lastReads == 1 ? " last-read record" : " last-read records") << '\n';
  if (count == 0) return;
  const JamMessage& first = base.messages.front();
  std::cout << "  first, #" << first.number << ": from "
            << person(first, jam_subfield::kSenderName, jam_subfield::kOAddress, encoding) << " to "
            << person(first, jam_subfield::kReceiverName, jam_subfield::kDAddress, encoding) << '\n'
            << "    subject: " << fieldText(first, jam_subfield::kSubject, encoding) << '\n'
            << "    written: " << dateText(first.header.dateWritten)
            << "; attributes: " << attributeNames(first.header.attribute) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const HostEncoding encoding = HostEncoding::fromLocale();
  int first = 1;
  std::optional<std::string> user;
  if (argc > 2 && std::string(argv[1]) == "--user") {
    user = argv[2];
    first = 3;
  }
  const std::optional<std::string> dosUser = user ? encoding.toDos(*user) : std::nullopt;
  if (argc <= first || std::string(argv[1]) == "--help" || (user && !dosUser)) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  PosixFileSystem host;
  Failures failures;
  const Environment environment = Environment::fromProcess();
  DosFiles files(host, environment, encoding, failures);
  int exitCode = 0;
  for (int i = first; i < argc; ++i) {
    const std::optional<std::string> dosPath = encoding.toDos(argv[i]);
    std::string error;
    const std::optional<JamBaseImage> base =
        dosPath ? readJamBase(files, encoding, *dosPath, error) : std::nullopt;
    if (!dosPath) error = "it is no code page 437 text";
    if (!base) {
      std::cerr << "jam-summary: " << argv[i] << " cannot be read: " << error << '\n';
      exitCode = kExitUnreadable;
      continue;
    }
    showBase(argv[i], *base, encoding);
    if (dosUser) showLastRead(*base, *user, *dosUser, encoding);
  }
  return exitCode;
}
