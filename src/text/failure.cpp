// The failure text table and the installable failure handler.
#include "text/failure.h"

#include <utility>

namespace tolvex {

namespace {

struct FailureEntry {
  FailureCode code;
  const char* text;
};

// The standard DOS error texts, then the failures of the services themselves.
// Code 14 is unassigned by DOS and has no entry.
constexpr FailureEntry kFailureTexts[] = {
    {1, "Invalid DOS function."},
    {2, "File not found."},
    {3, "Path not found."},
    {4, "Too many files open."},
    {5, "Access denied."},
    {6, "Invalid handle."},
    {7, "Memory control blocks destroyed."},
    {8, "Insufficient memory."},
    {9, "Memory block address invalid."},
    {10, "Invalid environment."},
    {11, "Invalid format."},
    {12, "Invalid access code."},
    {13, "Invalid data."},
    {15, "Invalid drive."},
    {16, "Attempt to remove the current directory."},
    {17, "Not the same device."},
    {18, "No more files."},
    {19, "Disk is write protected."},
    {20, "Bad disk unit."},
    {21, "Drive is not ready."},
    {22, "Invalid disk command."},
    {23, "CRC error."},
    {24, "Invalid length."},
    {25, "Seek error."},
    {26, "Not an msdos disk."},
    {27, "Sector not found."},
    {28, "Out of paper."},
    {29, "Write fault."},
    {30, "Read fault."},
    {31, "General failure."},
    {32, "Sharing violation."},
    {33, "Lock violation."},
    {34, "Wrong disk."},
    {35, "FCB unavailable."},
    {failure::kCharacterSizeOutOfBounds, "Character size out of bounds."},
    {failure::kNotEnoughMemory, "Not enough memory for requested block."},
    {failure::kUnableToRestoreScreen, "Unable to RESTORE screen."},
    {failure::kTextFileNotOpened, "Buffered file not previously opened or corrupted."},
    {failure::kCallBackTableFull, "Call back table full."},
    // Raised with its own text naming the type or the sizes; this is the text
    // without them.
    {failure::kTerminalUnusable, "The terminal cannot show the 80x25 screen."},
};

constexpr char kNoMessage[] = "No message for this error code";

// Clears the running flag however the handler ends, normally or by exception.
class HandlingScope {
 public:
  explicit HandlingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~HandlingScope() { flag_ = false; }
  HandlingScope(const HandlingScope&) = delete;
  HandlingScope& operator=(const HandlingScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

ShortString failureText(FailureCode code) {
  for (const FailureEntry& entry : kFailureTexts) {
    if (entry.code == code) return entry.text;
  }
  return kNoMessage;
}

ShortString failureMessage(const Failure& failure) {
  return failure.text.empty() ? failureText(failure.code) : failure.text;
}

void Failures::install(Handler handler) {
  handler_ = std::move(handler);
}

void Failures::raise(FailureCode code) {
  raise(code, ShortString());
}

void Failures::raise(FailureCode code, const ShortString& text) {
  Failure failure{code, text};
  if (handling_) throw FailureWhileHandling{failure};
  if (handler_) {
    HandlingScope scope(handling_);
    handler_(failure);
  }
  throw UnhandledFailure{failure};
}

}  // namespace tolvex
