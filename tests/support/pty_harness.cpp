// PtyHarness on openpty and libvterm.
//
// The pty is opened before the fork, so the modes it starts with are known
// before the program can change them. The program's exit is watched through
// a pidfd, so waiting for it sleeps in poll() like every other wait; only a
// stop, which a pidfd does not report, is looked for in slices of the
// remaining time.
#include "support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/terminfo_keys.h"
#include "text/code_page.h"

// The variables the test runs under; programEnvironment copies them, less those that
// affectsTerminal names, for the program.
extern char** environ;

namespace tolvex::test {

namespace {
// The character a cell shows: an empty cell shows a space.
char32_t shownCharacter(const VTermScreenCell& cell) {
  // Only the first code point of a cell is taken, so combining marks that follow it in the same
  // cell do not reach the row texts.
  return cell.chars[0] == 0 ? U' ' : cell.chars[0];
}
}  // namespace

// libvterm calls these plain functions with the harness as `user`. They run inside
// vterm_input_write, so the fields they set change only while output is fed to the emulator or it
// is set up, reset or resized.
struct HarnessCallbacks {
  static int termProp(VTermProp prop, VTermValue* value, void* user) {
    auto& harness = *static_cast<PtyHarness*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        harness.cursorVisible_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        harness.cursorShape_ = value->number;
        break;
      case VTERM_PROP_ALTSCREEN:
        harness.alternateScreen_ = value->boolean != 0;
        break;
      case VTERM_PROP_TITLE:
      case VTERM_PROP_ICONNAME:
        // Window titles and icon names share one counter, so a sequence that sets both adds at
        // least 2.
        ++harness.titlesSet_;
        break;
      default:
        break;
    }
    // Returning 1 accepts the change; libvterm does not store a property whose callback refuses
    // it.
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<PtyHarness*>(user)->bells_;
    return 1;
  }
  // A row that scrolls off the top of the screen, kept as text.
  static int pushLine(int columns, const VTermScreenCell* cells, void* user) {
    std::string text;
    for (int column = 0; column < columns; ++column) {
      appendUtf8(text, shownCharacter(cells[column]));
    }
    static_cast<PtyHarness*>(user)->scrolledOff_.push_back(std::move(text));
    return 1;
  }
  // Answers to the program's queries (cursor position, device attributes).
  static void answer(const char* bytes, std::size_t length, void* user) {
    auto& harness = *static_cast<PtyHarness*>(user);
    // There is no pty while the constructor sets up the emulator, nor after the terminal has been
    // closed; an answer made then is dropped.
    if (harness.master_ >= 0) [[maybe_unused]]
      ssize_t written = write(harness.master_, bytes, length);
  }
};

namespace {

constexpr std::chrono::milliseconds kStopLookSlice{20};
// How long `sendKeyUntil` waits for a key to act before it sends it again.
constexpr std::chrono::milliseconds kKeyRepeatSlice{250};

// The entries go by position: damage, moverect, movecursor, settermprop, bell, resize,
// sb_pushline, sb_popline. libvterm skips the null ones; cells are read on demand through cellAt
// instead. libvterm keeps the pointer, so the table must outlive every harness.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,
    nullptr,
    nullptr,
    HarnessCallbacks::termProp,
    HarnessCallbacks::bell,
    nullptr,
    HarnessCallbacks::pushLine,
    nullptr,
};

// "LANG=C" gives "LANG"; an entry without '=' is returned whole, as find then gives npos.
std::string variableName(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// Settings of the test's own environment that would change how the program
// sees its terminal are left out.
bool affectsTerminal(const std::string& name) {
  // rfind with position 0 is a prefix test: "LC_CTYPE" matches, "MY_LC_X" does not.
  return name == "TERM" || name == "LANG" || name.rfind("LC_", 0) == 0 || name == "LINES" ||
         name == "COLUMNS" || name == "NO_COLOR" || name == "ESCDELAY" || name == "TMUX" ||
         name == "TERMINFO" || name == "TERMCAP";
}

std::vector<std::string> programEnvironment(const PtyOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!affectsTerminal(variableName(*entry))) entries.emplace_back(*entry);
  }
  if (!options.terminalType.empty()) entries.push_back("TERM=" + options.terminalType);
  entries.push_back("LANG=" + options.locale);
  entries.push_back("LC_ALL=" + options.locale);
  // The caller's entries come last and first remove any of the same name, so they can replace even
  // TERM or LC_ALL. No name they give is left twice, and of two additions with one name the later
  // wins.
  for (const std::string& addition : options.environment) {
    const std::string name = variableName(addition);
    std::erase_if(entries, [&](const std::string& e) { return variableName(e) == name; });
    entries.push_back(addition);
  }
  return entries;
}

// The result points into the strings themselves: they must outlive it and stay unchanged. The null
// at the end is what execve stops at.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// The default test has to come first, because libvterm marks a default colour with a flag on top
// of an indexed or direct one. A direct colour with red 1, green 2 and blue 3 gives 0x1010203,
// above the highest index, 255.
int colourOf(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColour;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  // A direct colour: not what the program sends; tell it apart from all indices.
  return 0x1000000 | (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
}

// Setting the caller's variable to -1 makes a second close harmless, makes poll() pass over the
// entry, and is what finished() reads as "closed".
void closeDescriptor(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

PtyHarness::PtyHarness(PtyOptions options) : rows_(options.rows), columns_(options.columns) {
  if (!options.terminalType.empty()) keyStrings_ = terminfoKeyStrings(options.terminalType);
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, HarnessCallbacks::answer, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Gives the emulator a second buffer, so what the program draws on the alternate screen does not
  // overwrite the main one.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  // Comes last: the emulator must be ready, with its callbacks, before there is a program whose
  // output could be fed to it.
  start(options);
}

PtyHarness::~PtyHarness() {
  // SIGKILL also ends a stopped program. reap(0) then blocks until the end is collected, so no
  // zombie is left behind; without WUNTRACED it does not return for a mere stop.
  if (pid_ > 0 && !end_) {
    kill(pid_, SIGKILL);
    reap(0);
  }
  closeDescriptor(master_);
  closeDescriptor(outputPipe_);
  closeDescriptor(errorPipe_);
  closeDescriptor(pidDescriptor_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtyHarness::start(const PtyOptions& options) {
  // Argument and environment strings are built before the fork, because building them allocates
  // memory, which the child may not do.
  std::vector<std::string> environment = programEnvironment(options);
  std::vector<std::string> arguments = {options.program};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(environment);

  int output[2];
  int error[2];
  // With O_CLOEXEC the original pipe ends vanish at exec, while the copies dup2 makes in the child
  // stay open. The write ends are then held only as standard output and error, so the pipes reach
  // end of file when the program lets those go.
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(error, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  termios modes{};
  if (tcgetattr(slave, &modes) == 0) startModes_ = modes;
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The child: only async-signal-safe calls from here to exec.
    close(master_);
    // Starts a new session with the pty as controlling terminal and as descriptors 0, 1 and 2, so
    // each redirection has to come after it. A setup step that ends the child gives exit code 126,
    // a failed exec 127; the test sees them in ProgramEnd.
    if (login_tty(slave) != 0) _exit(126);
    if (!options.controllingTerminal) {
      // A session leader that lets its terminal go is sent SIGHUP for it.
      signal(SIGHUP, SIG_IGN);
      if (ioctl(STDIN_FILENO, TIOCNOTTY) != 0) _exit(126);
    }
    if (options.standardInputRedirected) {
      const int nothing = open("/dev/null", O_RDONLY);
      if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0) _exit(126);
      close(nothing);
    }
    if (!options.standardOutputToTerminal) dup2(output[1], STDOUT_FILENO);
    if (!options.standardErrorToTerminal) dup2(error[1], STDERR_FILENO);
    // The signal mask survives exec, so a signal blocked in the test would otherwise stay blocked
    // in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // An ignored signal stays ignored across exec. The default is therefore set explicitly, which
    // also undoes the SIG_IGN used above for letting the terminal go.
    signal(SIGHUP, options.ignoreHangup ? SIG_IGN : SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (options.fileSizeLimit > 0) {
      // The hard limit is lowered along with the soft one, so an unprivileged program cannot raise
      // it again.
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (options.coreDumps) {
      rlimit limit{};
      getrlimit(RLIMIT_CORE, &limit);
      // The soft limit goes up to the hard one, the most an unprivileged process may ask for; with
      // a hard limit of 0 no core is written.
      limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_CORE, &limit);
    }
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent must drop its copies of the program's ends. While it held them, the pipes would
  // never reach end of file nor the pty hang up, and finished() could not become true through
  // them.
  close(slave);
  close(output[1]);
  close(error[1]);
  outputPipe_ = output[0];
  errorPipe_ = error[0];
  // Keeps programs started by later harnesses from inheriting this end; a copy held there would
  // keep the pty alive after closeTerminal().
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Where the kernel gives no pidfd this is -1, and pump() falls back to short slices with a
  // waitpid after each.
  pidDescriptor_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

// write() may take only part of the bytes, so the rest is sent in further rounds. An interrupted
// call is repeated; any other error drops what is left without a report, and with the terminal
// closed nothing is sent.
void PtyHarness::sendBytes(std::string_view bytes) {
  std::size_t done = 0;
  while (master_ >= 0 && done < bytes.size()) {
    const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

void PtyHarness::sendKey(KeyCode code) {
  switch (code) {
    case key::kEnter:
      sendBytes("\r");
      return;
    case key::kTab:
      sendBytes("\t");
      return;
    case key::kEsc:
      sendBytes("\x1b");
      return;
    default:
      break;
  }
  // Looked up before the plain characters, so a key such as Backspace, which is not extended,
  // still gets its terminfo string.
  if (const auto known = keyStrings_.find(code); known != keyStrings_.end()) {
    sendBytes(known->second);
    return;
  }
  if (!key::isExtended(code)) {
    std::string text;
    appendUtf8(text, glyphOf(static_cast<unsigned char>(code)));
    sendBytes(text);
    return;
  }
  // Reached only by an extended key without a string; hasKeyString() tells beforehand whether
  // there is one.
  throw std::invalid_argument("no string for this key in the terminal type's entry");
}

void PtyHarness::sendAltLetter(char letter) {
  sendBytes(std::string("\x1b") + letter);
}

bool PtyHarness::hasKeyString(KeyCode code) const {
  return keyStrings_.count(code) != 0;
}

void PtyHarness::sendSignal(int signal) {
  // Once the end has been collected the kernel may give the process id to another process, so
  // nothing is sent to it any more.
  if (pid_ > 0 && !end_) kill(pid_, signal);
}

void PtyHarness::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator is resized before the pty: TIOCSWINSZ raises SIGWINCH, and the redraw that
  // follows must find the emulator at its new size.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

// Closes without going through letTerminalGo(), so no end modes are noted and modesGivenBack()
// stays false afterwards.
void PtyHarness::closeTerminal() {
  closeDescriptor(master_);
}

bool PtyHarness::waitFor(const std::function<bool()>& predicate,
                         std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // Tested before finished(), so a condition met by the program's last output still counts. With
    // a timeout of 0 the predicate is tried once and nothing is pumped. A finished program ends
    // the wait early, as no more output can come.
    if (predicate()) return true;
    if (finished()) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pump(left);
  }
}

bool PtyHarness::sendKeyUntil(KeyCode code, const std::function<bool()>& predicate,
                              std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // The key goes out at least once, even when the predicate already holds. With a timeout of 600
    // ms and no effect it is sent at about 0, 250 and 500 ms, and the last wait is cut to about
    // 100 ms.
    sendKey(code);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (waitFor(predicate, std::min(left, kKeyRepeatSlice))) return true;
    if (finished() || Clock::now() >= deadline) return false;
  }
}

bool PtyHarness::waitForText(int row, std::string_view text, std::chrono::milliseconds timeout) {
  return waitFor([&] { return rowText(row).find(text) != std::string::npos; }, timeout);
}

std::optional<ProgramEnd> PtyHarness::waitExit(std::chrono::milliseconds timeout) {
  // Waits for the outputs to be drained as well as for the exit, so they are complete when this
  // succeeds. On a time-out the end is still returned if the program has ended but another process
  // holds one of its outputs open.
  waitFor([&] { return finished(); }, timeout);
  return end_;
}

bool PtyHarness::stopped() {
  // Stays set from the first call on, so a waitFor() whose predicate calls stopped() is tried
  // again every slice instead of sleeping through a stop.
  lookForStops_ = true;
  reap(WNOHANG | WUNTRACED | WCONTINUED);
  return stopped_;
}

void PtyHarness::reap(int options) {
  // An end can be collected only once, so nothing is asked after it. With WNOHANG waitpid gives 0
  // when there is no change, and the state then stays as it is.
  if (pid_ <= 0 || end_) return;
  int status = 0;
  const pid_t result = waitpid(pid_, &status, options);
  if (result != pid_) return;
  if (WIFSTOPPED(status)) {
    stopped_ = true;
  } else if (WIFCONTINUED(status)) {
    stopped_ = false;
  } else if (WIFEXITED(status)) {
    end_ = ProgramEnd{true, WEXITSTATUS(status), 0};
  } else if (WIFSIGNALED(status)) {
    end_ = ProgramEnd{false, 0, WTERMSIG(status), WCOREDUMP(status) != 0};
  }
}

// The program has ended and everything it wrote has been read.
bool PtyHarness::finished() const {
  return end_.has_value() && master_ < 0 && outputPipe_ < 0 && errorPipe_ < 0;
}

void PtyHarness::pump(std::chrono::milliseconds timeout) {
  // Entries 0 to 2 are in the same order as `streams` below. The pidfd stays readable after the
  // exit, so it is left out once the end is known; otherwise poll() would return at once every
  // time.
  pollfd waits[4] = {{master_, POLLIN, 0},
                     {outputPipe_, POLLIN, 0},
                     {errorPipe_, POLLIN, 0},
                     {end_ ? -1 : pidDescriptor_, POLLIN, 0}};
  // A stop is not reported by the pidfd (nor an exit without one): while
  // a test looks for either, the wait goes in slices.
  const bool inSlices = lookForStops_ || pidDescriptor_ < 0;
  // With 5000 ms left and stops looked for, poll() sleeps 20 ms at most; waitFor() then tries its
  // predicate and comes back with the remainder.
  const auto wait = inSlices ? std::min(timeout, kStopLookSlice) : timeout;
  const int ready = poll(waits, 4, static_cast<int>(wait.count()));
  // After EINTR the revents are still the zeros set above, so no stream is read and only the
  // program's state is looked at.
  if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
  char buffer[4096];
  struct Stream {
    int& fd;
    std::string& text;
  };
  // The references bind to the harness's own fields, so closing a stream here marks it closed
  // there. The terminal must stay at index 0, which the loop treats apart.
  Stream streams[3] = {
      {master_, terminalOutput_}, {outputPipe_, standardOutput_}, {errorPipe_, standardError_}};
  for (int i = 0; i < 3; ++i) {
    if (streams[i].fd < 0 || (waits[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    // One read for each stream in a pump; what does not fit is still there for the next. 10000
    // bytes in a pipe take at least three pumps.
    const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // EOF, or EIO on the pty once the program's side is closed.
      if (i == 0) {
        letTerminalGo();
      } else {
        closeDescriptor(streams[i].fd);
      }
      continue;
    }
    streams[i].text.append(buffer, static_cast<std::size_t>(got));
    if (i == 0) vterm_input_write(vterm_, buffer, static_cast<std::size_t>(got));
  }
  // Done in every pump, whatever woke it, so stops and continues are noted too and an exit is
  // found even without a pidfd.
  reap(WNOHANG | WUNTRACED | WCONTINUED);
  // Once the program has ended, its terminal side may be held open by no one
  // else: what is left is read, then the pty is let go.
  if (end_ && master_ >= 0 && ready == 0) letTerminalGo();
}

void PtyHarness::letTerminalGo() {
  termios modes{};
  // The modes are read through the harness's end of the pty and have to be fetched before it is
  // closed.
  if (tcgetattr(master_, &modes) == 0) endModes_ = modes;
  closeDescriptor(master_);
}

bool PtyHarness::modesGivenBack() const {
  if (!startModes_ || !endModes_) return false;
  const termios& start = *startModes_;
  const termios& end = *endModes_;
  // Of the control characters only VMIN and VTIME are compared; a change to another one, or to
  // c_cflag, does not count.
  return start.c_iflag == end.c_iflag && start.c_oflag == end.c_oflag &&
         start.c_lflag == end.c_lflag && start.c_cc[VMIN] == end.c_cc[VMIN] &&
         start.c_cc[VTIME] == end.c_cc[VTIME];
}

// Positions in the result are bytes, not columns: after one box-drawing character, three bytes in
// UTF-8, the text of column 1 starts at byte 3.
std::string PtyHarness::rowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) appendUtf8(text, character(row, column));
  return text;
}

std::string PtyHarness::screenText() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) text += rowText(row) + "\n";
  return text;
}

namespace {
VTermScreenCell cellAt(VTermScreen* screen, int row, int column) {
  // Starts zeroed, so a position outside the screen, for which libvterm fills in nothing, reads as
  // a space.
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
  return cell;
}
}  // namespace

char32_t PtyHarness::character(int row, int column) const {
  return shownCharacter(cellAt(screen_, row, column));
}

int PtyHarness::foreground(int row, int column) const {
  return colourOf(cellAt(screen_, row, column).fg, true);
}

int PtyHarness::background(int row, int column) const {
  return colourOf(cellAt(screen_, row, column).bg, false);
}

bool PtyHarness::bold(int row, int column) const {
  return cellAt(screen_, row, column).attrs.bold != 0;
}

bool PtyHarness::reverse(int row, int column) const {
  return cellAt(screen_, row, column).attrs.reverse != 0;
}

int PtyHarness::cursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row;
}

int PtyHarness::cursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col;
}

}  // namespace tolvex::test
