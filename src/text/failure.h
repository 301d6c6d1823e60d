// Service failures and the end of the program.
//
// A console, text, list or file service that fails hands a failure code to
// the handler installed in `Failures`. The program's handler ends the run;
// the end travels to main as a `ProgramExit` exception, so that tests can run
// services and whole phases in one process and observe how they end.
#pragma once

#include <functional>

#include "text/short_string.h"

namespace tolvex {

using FailureCode = int;

// Failure codes of the services themselves; they differ from every DOS error
// code (1 to 35), which the file services pass on unchanged.
namespace failure {
inline constexpr FailureCode kCharacterSizeOutOfBounds = 0x101;
inline constexpr FailureCode kNotEnoughMemory = 0x102;
inline constexpr FailureCode kUnableToRestoreScreen = 0x103;
inline constexpr FailureCode kTextFileNotOpened = 0x106;
inline constexpr FailureCode kCallBackTableFull = 0x107;
// The terminal cannot show the 80x25 screen: its type is unknown or lacks
// what the screen needs, or it is too small. The failure carries its own text.
inline constexpr FailureCode kTerminalUnusable = 0x108;
}  // namespace failure

// DOS error codes the services raise or report most often.
namespace dos_error {
inline constexpr FailureCode kInvalidFunction = 1;
inline constexpr FailureCode kFileNotFound = 2;
inline constexpr FailureCode kPathNotFound = 3;
inline constexpr FailureCode kTooManyFilesOpen = 4;
inline constexpr FailureCode kAccessDenied = 5;
inline constexpr FailureCode kInvalidHandle = 6;
inline constexpr FailureCode kInsufficientMemory = 8;
inline constexpr FailureCode kMemoryBlockAddressInvalid = 9;
inline constexpr FailureCode kInvalidAccessCode = 12;
inline constexpr FailureCode kInvalidDrive = 15;
inline constexpr FailureCode kNotSameDevice = 17;
inline constexpr FailureCode kNoMoreFiles = 18;
inline constexpr FailureCode kWriteProtected = 19;
inline constexpr FailureCode kDriveNotReady = 21;
inline constexpr FailureCode kInvalidLength = 24;
inline constexpr FailureCode kSeekError = 25;
inline constexpr FailureCode kNotMsdosDisk = 26;
inline constexpr FailureCode kWriteFault = 29;
inline constexpr FailureCode kReadFault = 30;
inline constexpr FailureCode kGeneralFailure = 31;
inline constexpr FailureCode kSharingViolation = 32;
inline constexpr FailureCode kLockViolation = 33;
}  // namespace dos_error

/// One raised failure: its code and, for failures whose text is built at the
/// moment (the terminal size), that text; otherwise the text is empty.
struct Failure {
  FailureCode code = 0;
  ShortString text;
};

/// The text of a failure code from the failure text table; "No message for
/// this error code" for a code without an entry.
ShortString failureText(FailureCode code);

/// The text a failure is reported with: its own text when it has one, else
/// the table's.
ShortString failureMessage(const Failure& failure);

/// The end of the program, thrown by the fatal exit and the common exit path
/// and caught by the driver, which hands the exit code to main.
struct ProgramExit {
  int exitCode = 0;
};

/// Thrown when a service fails while no handler is installed, or when the
/// handler returned, so that a test of a lone service sees the failure
/// instead of the service going on.
struct UnhandledFailure {
  Failure failure;
};

/// Thrown by a failure raised while the handler runs: it is not handled
/// again, and ends only the step of the handler that met it.
struct FailureWhileHandling {
  Failure failure;
};

/// The installable failure handler and the rule that a failure raised while
/// the handler runs is not handled again. A raised failure never returns to
/// the service that raised it.
class Failures {
 public:
  using Handler = std::function<void(const Failure&)>;

  /// Installs the handler that every later failure is handed to.
  void install(Handler handler);

  /// Hands the failure to the handler, which ends the run; never returns.
  /// Without a handler, or when the handler returns, it throws
  /// `UnhandledFailure`; while the handler runs already it throws
  /// `FailureWhileHandling`.
  [[noreturn]] void raise(FailureCode code);
  [[noreturn]] void raise(FailureCode code, const ShortString& text);

  /// Whether the handler is running now.
  bool handling() const { return handling_; }

 private:
  Handler handler_;
  bool handling_ = false;
};

}  // namespace tolvex
