/*
 * Appends messages to a JAM base through a HostFileSystem, as a second program sharing the base
 * would. tossMessages opens the files, takes the lock and only then reads the fixed header, so its
 * counts are those left by the previous holder of the lock. Each message goes to the ends of the
 * text, header and index files, and the counters are written once after the last one. Failures
 * travel up as text, with "" for success, and the first one stops the work.
 */
#include "support/jam_tosser.h"

#include <fcntl.h>

#include <thread>
#include <vector>

#include "dos/host_file_system.h"
#include "formats/jam/jam_crc.h"
#include "formats/jam/jam_layout.h"

namespace tolvex::test {

namespace {

using namespace jam_layout;

/// The date the tosser writes and processes its messages at.
constexpr std::uint32_t kTossDate = 1709300000;

// The host calls return a negative errno value on failure, so -13 is shown as "errno 13".
std::string hostErrorOf(const std::string& what, const std::string& path, std::int64_t result) {
  return what + " " + path + ": errno " + std::to_string(-result);
}

// Owns the four descriptors of one base, kept in the order header (0), text (1), index (2),
// last-read (3); the other methods rely on these numbers. Call open, then lock, then toss.
class TossedBase {
 public:
  TossedBase(HostFileSystem& host, std::string basePath)
      : host_(host), basePath_(std::move(basePath)) {}
  // Slots still at -1 or holding a failed open's negative result are skipped, so a base opened
  // only in part is closed properly.
  ~TossedBase() {
    for (const int fd : fds_) {
      if (fd >= 0) host_.close(fd);
    }
  }

  std::string open() {
    const char* extensions[] = {kHeaderExtension, kTextExtension, kIndexExtension,
                                kLastReadExtension};
    for (int i = 0; i < 4; ++i) {
      const std::string path = basePath_ + extensions[i];
      // There is no O_TRUNC, so what a file already holds stays.
      fds_[i] = host_.open(path, O_RDWR | O_CREAT, 0666);
      if (fds_[i] < 0) return hostErrorOf("cannot open", path, fds_[i]);
    }
    return "";
  }

  // The lock is the first byte of the header file. It is asked for at least once, even with a
  // limit of zero. EAGAIN and EACCES mean that another holder has it and are tried again every
  // millisecond; another error ends the wait at once.
  std::string lock(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const int locked = host_.lockRange(fds_[0], 0, 1, true);
      if (locked == 0) return "";
      if (locked != -EAGAIN && locked != -EACCES) {
        return hostErrorOf("cannot lock", basePath_ + kHeaderExtension, locked);
      }
      if (std::chrono::steady_clock::now() >= until) return "the JAM lock stayed held";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // A failure partway returns before the counters are written, so messages already appended are
  // then not counted in the fixed header.
  std::string toss(const TossOptions& options) {
    std::string failure = readFixedHeader();
    if (!failure.empty()) return failure;
    for (unsigned n = 1; n <= options.messages; ++n) {
      failure = append(options.subject + " " + std::to_string(n), tossedText(n));
      if (!failure.empty()) return failure;
      ++fixed_.activeMsgs;
      if (options.countModCounter) ++fixed_.modCounter;
    }
    // One write covers both counters, which lie next to each other in the fixed header, ModCounter
    // first.
    std::string counters;
    appendLong(counters, fixed_.modCounter);
    appendLong(counters, fixed_.activeMsgs);
    return writeAt(0, kModCounterOffset, counters);
  }

 private:
  std::int64_t length(int i) { return host_.seek(fds_[i], 0, SEEK_END); }

  std::string writeAt(int i, std::int64_t offset, const std::string& bytes) {
    const ssize_t written = host_.writeAt(fds_[i], bytes.data(), bytes.size(), offset);
    // A write that stops short without an error is reported as a full disk (ENOSPC).
    if (written != static_cast<ssize_t>(bytes.size())) {
      return hostErrorOf("cannot write", basePath_, written < 0 ? written : -ENOSPC);
    }
    return "";
  }

  // The fixed header, written anew when the header file does not hold it
  // whole.
  std::string readFixedHeader() {
    std::vector<unsigned char> bytes(kFixedHeaderSize);
    std::size_t got = 0;
    if (host_.seek(fds_[0], 0, SEEK_SET) == 0) {
      // A read may give fewer bytes than asked for, so it is repeated until the header is whole,
      // the file ends or an error comes.
      while (got < bytes.size()) {
        const ssize_t count = host_.read(fds_[0], bytes.data() + got, bytes.size() - got);
        if (count <= 0) break;
        got += static_cast<std::size_t>(count);
      }
    }
    if (got == bytes.size() && hasJamSignature(bytes)) {
      fixed_ = decodeFixedHeader(bytes);
      return "";
    }
    // Only the fixed header's own bytes are written; whatever lies beyond them in the file is left
    // alone.
    fixed_ = JamFixedHeader{};
    fixed_.dateCreated = kTossDate;
    return writeAt(0, 0, encodeFixedHeader(fixed_));
  }

  std::string append(const std::string& subject, const std::string& text) {
    // All three ends are measured before anything is written, since the header must hold the
    // text's offset and the index record the header's.
    const std::int64_t textOffset = length(1);
    const std::int64_t headerOffset = length(0);
    const std::int64_t indexLength = length(2);
    if (textOffset < 0 || headerOffset < 0 || indexLength < 0) return "cannot seek " + basePath_;
    JamMessageHeader header;
    header.dateWritten = kTossDate;
    header.dateProcessed = kTossDate;
    // The number follows from the index length: with a base number of 1 and 24 bytes of 8-byte
    // records, the new message is 1 + 3 = 4.
    header.messageNumber =
        fixed_.baseMsgNum + static_cast<std::uint32_t>(indexLength / kIndexRecordSize);
    header.attribute = jam_attr::kLocal | jam_attr::kTypeEcho;
    header.txtOffset = static_cast<std::uint32_t>(textOffset);
    header.txtLen = static_cast<std::uint32_t>(text.size());
    const std::vector<JamSubfield> subfields = {{jam_subfield::kOAddress, 0, "2:301/1"},
                                                {jam_subfield::kSenderName, 0, "Tosser"},
                                                {jam_subfield::kReceiverName, 0, "All"},
                                                {jam_subfield::kSubject, 0, subject}};
    std::string headerBytes;
    appendMessageHeader(headerBytes, header, subfields);
    std::string record;
    // The CRC is that of the receiver's name, so it must be taken from the same "All" as the
    // subfield above.
    appendIndexRecord(record, {jamCrc("All"), static_cast<std::uint32_t>(headerOffset)});
    // Text, header, index, in this order: a failed write may leave bytes that nothing refers to,
    // but no index record leading to a header that was not written.
    std::string failure = writeAt(1, textOffset, text);
    if (failure.empty()) failure = writeAt(0, headerOffset, headerBytes);
    // The index record goes at the message's number, where the index ends.
    if (failure.empty()) failure = writeAt(2, indexLength, record);
    return failure;
  }

  HostFileSystem& host_;
  std::string basePath_;
  int fds_[4] = {-1, -1, -1, -1};
  JamFixedHeader fixed_;
};

}  // namespace

// The closing CR ends the line, as JAM texts mark line ends with CR alone.
std::string tossedText(unsigned n) {
  return "Tossed message " + std::to_string(n) + ", written by another program.\r";
}

std::string tossMessages(HostFileSystem& host, const std::string& basePath,
                         const TossOptions& options) {
  TossedBase base(host, basePath);
  std::string failure = base.open();
  if (!failure.empty()) return failure;
  if (options.opened) options.opened();
  failure = base.lock(options.lockLimit);
  // Nothing is read or written in the base unless the lock was had.
  if (failure.empty()) failure = base.toss(options);
  return failure;
}

}  // namespace tolvex::test
