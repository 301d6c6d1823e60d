// Buffered text files: characters collect in the record's 1024-byte buffer,
// which reaches the file in one write when it is full and at the close.
#include "dos/text_file.h"

#include <algorithm>
#include <new>

#include "text/failure.h"

namespace tolvex {

namespace {

// Set by `textFileOpen`; any other value marks a record it never set up.
constexpr std::uint32_t kValidityMarker = 0x54584654;  // "TFXT"
constexpr char kLineBreak[] = "\r\n";

}  // namespace

TextFile::~TextFile() {
  if (open && owner != nullptr) owner->closeQuietly(*this);
}

TextFiles::~TextFiles() {
  for (TextFile* file : std::vector<TextFile*>(open_)) closeQuietly(*file);
}

bool TextFiles::textFileOpen(TextFile& file, const ShortString& name, TextFileMode /*mode*/,
                             unsigned options) {
  if (file.open && file.validity == kValidityMarker) textFileClose(file);
  if (open_.size() >= kMaxOpen) failures_.raise(failure::kCallBackTableFull);
  std::unique_ptr<std::array<char, TextFile::kBufferSize>> buffer;
  try {
    buffer = std::make_unique<std::array<char, TextFile::kBufferSize>>();
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The one mode creates the file, or empties an existing one, for writing.
  FileHandle handle = 0;
  if (!files_.fileOpen(name, FileOpenMode::create, handle)) return false;

  file.handle = handle;
  file.open = true;
  file.options = options;
  file.buffer = std::move(buffer);
  file.fill = 0;
  file.validity = kValidityMarker;
  file.writeError = 0;
  file.owner = this;
  open_.push_back(&file);
  return true;
}

void TextFiles::textFileWrite(TextFile& file, const ShortString& s) {
  requireValid(file);
  if (!file.open) return;
  std::string_view text = s.view();
  while (!text.empty()) {
    std::size_t count = std::min(text.size(), TextFile::kBufferSize - file.fill);
    std::copy_n(text.data(), count, file.buffer->data() + file.fill);
    file.fill += count;
    text.remove_prefix(count);
    if (file.fill == TextFile::kBufferSize) writeOut(file);
  }
}

void TextFiles::textFileWriteLine(TextFile& file, const ShortString& s) {
  requireValid(file);
  if (!file.open) return;
  if ((file.options & text_file_option::kLineBreakBefore) != 0) textFileWrite(file, kLineBreak);
  textFileWrite(file, s);
}

void TextFiles::textFileClose(TextFile& file) {
  requireValid(file);
  if (!file.open) return;
  writeOut(file);
  FileHandle handle = file.handle;
  int error = 0;
  if ((file.options & text_file_option::kFlushAtClose) != 0 && file.writeError == 0 &&
      !files_.fileFlush(handle)) {
    error = files_.lastError();
  }
  release(file);
  if (!files_.fileCloseChecked(handle) && error == 0) error = files_.lastError();
  if (error == 0) return;
  if ((file.options & text_file_option::kReportWriteFailures) == 0) failures_.raise(error);
  if (file.writeError == 0) file.writeError = error;
}

void TextFiles::closeAll() {
  for (TextFile* file : std::vector<TextFile*>(open_)) textFileClose(*file);
}

void TextFiles::writeOut(TextFile& file) {
  if (file.fill == 0) return;
  unsigned count = static_cast<unsigned>(file.fill);
  file.fill = 0;
  bool reporting = (file.options & text_file_option::kReportWriteFailures) != 0;
  // After the first failure the file is lost anyway; later write-outs could
  // only leave a file with a hole in it.
  if (reporting && file.writeError != 0) return;
  unsigned written = files_.fileWrite(file.handle, file.buffer->data(), count);
  if (written == count) return;
  const int error = files_.lastError();
  if (reporting) {
    file.writeError = error;
  } else if (written == 0) {
    // A short write-out (a full disk) is not noticed here; callers that
    // must know open the file with kReportWriteFailures.
    failures_.raise(error);
  }
}

void TextFiles::requireValid(const TextFile& file) {
  if (file.validity != kValidityMarker) failures_.raise(failure::kTextFileNotOpened);
}

void TextFiles::release(TextFile& file) {
  open_.erase(std::remove(open_.begin(), open_.end(), &file), open_.end());
  file.open = false;
  file.buffer.reset();
  file.fill = 0;
  file.owner = nullptr;
}

void TextFiles::closeQuietly(TextFile& file) {
  if (file.fill > 0 &&
      (file.writeError == 0 || (file.options & text_file_option::kReportWriteFailures) == 0)) {
    files_.fileWrite(file.handle, file.buffer->data(), static_cast<unsigned>(file.fill));
  }
  FileHandle handle = file.handle;
  release(file);
  files_.fileClose(handle);
}

}  // namespace tolvex
