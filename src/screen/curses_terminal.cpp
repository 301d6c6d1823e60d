// CursesTerminal on ncursesw.
//
// The window stdscr is kept in step with the model: only cells that differ
// from what was shown last are written into it, and curses sends only what
// changed on the terminal. Input is read without blocking; when nothing is
// there the terminal waits in poll() on the terminal and the signal
// self-pipe, so it never spins and wakes for a signal at once.
#include "screen/curses_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/escape_sequences.h"
#include "screen/terminfo.h"
#include "screen/text_output.h"

// curses.h must come after the standard headers: it defines macros such as
// `clear` and `erase` that collide with standard member names.
#include <curses.h>

namespace tolvex {
namespace {

constexpr int kExitHangup = 128 + SIGHUP;
// How long curses waits after Esc for the rest of a key's sequence; short
// enough that Esc alone feels immediate.
constexpr int kEscapeDelayMs = 50;

// The PC's colour numbers (CGA order) as curses colours.
constexpr short kCursesColourOf[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The arms of a code page 437 box-drawing piece (0xB3 to 0xDA), by which it
// is shown with the terminal's own line-drawing set where there is no
// Unicode: double lines become single ones there.
enum Arm : unsigned char { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };
constexpr unsigned char kFirstBoxPiece = 0xB3;
constexpr unsigned char kLastBoxPiece = 0xDA;
constexpr unsigned char kBoxArms[kLastBoxPiece - kFirstBoxPiece + 1] = {
    kUp | kDown,                   // B3
    kUp | kDown | kLeft,           // B4
    kUp | kDown | kLeft,           // B5
    kUp | kDown | kLeft,           // B6
    kDown | kLeft,                 // B7
    kDown | kLeft,                 // B8
    kUp | kDown | kLeft,           // B9
    kUp | kDown,                   // BA
    kDown | kLeft,                 // BB
    kUp | kLeft,                   // BC
    kUp | kLeft,                   // BD
    kUp | kLeft,                   // BE
    kDown | kLeft,                 // BF
    kUp | kRight,                  // C0
    kUp | kLeft | kRight,          // C1
    kDown | kLeft | kRight,        // C2
    kUp | kDown | kRight,          // C3
    kLeft | kRight,                // C4
    kUp | kDown | kLeft | kRight,  // C5
    kUp | kDown | kRight,          // C6
    kUp | kDown | kRight,          // C7
    kUp | kRight,                  // C8
    kDown | kRight,                // C9
    kUp | kLeft | kRight,          // CA
    kDown | kLeft | kRight,        // CB
    kUp | kDown | kRight,          // CC
    kLeft | kRight,                // CD
    kUp | kDown | kLeft | kRight,  // CE
    kUp | kLeft | kRight,          // CF
    kUp | kLeft | kRight,          // D0
    kDown | kLeft | kRight,        // D1
    kDown | kLeft | kRight,        // D2
    kUp | kRight,                  // D3
    kUp | kRight,                  // D4
    kDown | kRight,                // D5
    kDown | kRight,                // D6
    kUp | kDown | kLeft | kRight,  // D7
    kUp | kDown | kLeft | kRight,  // D8
    kUp | kLeft,                   // D9
    kDown | kRight,                // DA
};

// The terminal's line-drawing character for a box piece, or null for any
// other code. Valid only while a curses screen exists.
const cchar_t* lineDrawingOf(unsigned char code) {
  if (code < kFirstBoxPiece || code > kLastBoxPiece) return nullptr;
  switch (kBoxArms[code - kFirstBoxPiece]) {
    case kUp | kDown:
      return WACS_VLINE;
    case kLeft | kRight:
      return WACS_HLINE;
    case kDown | kRight:
      return WACS_ULCORNER;
    case kDown | kLeft:
      return WACS_URCORNER;
    case kUp | kRight:
      return WACS_LLCORNER;
    case kUp | kLeft:
      return WACS_LRCORNER;
    case kUp | kDown | kRight:
      return WACS_LTEE;
    case kUp | kDown | kLeft:
      return WACS_RTEE;
    case kDown | kLeft | kRight:
      return WACS_TTEE;
    case kUp | kLeft | kRight:
      return WACS_BTEE;
    default:
      return WACS_PLUS;
  }
}

// A stand-in that is certain to be a printable ASCII character.
wchar_t printableStandIn(unsigned char code) {
  const char standIn = asciiStandIn(code);
  return standIn >= 0x20 && standIn < 0x7F ? standIn : '?';
}

// Whether the terminal shows a glyph as one ordinary character cell; a
// control character in particular must never reach it.
bool showsAsOneCell(char32_t glyph) {
  if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) return false;
  return wcwidth(static_cast<wchar_t>(glyph)) == 1;
}

// The shapes of the entry's Ss (DECSCUSR's numbers): steady, as the cursor
// the program had before.
constexpr int kSteadyBlock = 2;
constexpr int kSteadyUnderline = 4;

// CAN, which ends an escape sequence cut short.
constexpr char kCancelSequence[] = "\x18";

// Whether the entry addresses the cursor as the VT and xterm family do.
// Valid only while a curses screen exists.
bool isVtFamily() {
  return terminfo::stringCapability("cup").rfind("\x1b[", 0) == 0;
}

// xterm's bracketed paste mode, in which pasted text comes between marks.
constexpr char kBracketedPasteOn[] = "\x1b[?2004h";
constexpr char kBracketedPasteOff[] = "\x1b[?2004l";

std::string sizeText(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

// The words of a text in lines of at most `width` characters; a word longer
// than a line stands alone on its line.
std::vector<std::string> wrappedLines(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const bool fits =
        !lines.empty() && static_cast<int>(lines.back().size() + 1 + word.size()) <= width;
    if (fits) {
      lines.back() += " " + word;
    } else {
      lines.push_back(word);
    }
  }
  return lines;
}

std::string tooSmallText(int rows, int columns) {
  return "The terminal has " + std::to_string(columns) + " columns and " + std::to_string(rows) +
         " rows; tolvex needs at least " + std::to_string(CursesTerminal::kMinimumColumns) +
         " columns and " + std::to_string(CursesTerminal::kMinimumRows) + " rows.";
}

}  // namespace

CursesTerminal::CursesTerminal(const Environment& environment, const HostEncoding& encoding,
                               Failures& failures)
    : environment_(environment),
      encoding_(encoding),
      failures_(failures),
      keys_([this](std::chrono::milliseconds patience) { return nextInput(patience); }) {}

CursesTerminal::~CursesTerminal() {
  stop();
  if (curses_ != nullptr) delscreen(curses_);
  if (ttyIn_ != nullptr) std::fclose(ttyIn_);
  if (ttyOut_ != nullptr) std::fclose(ttyOut_);
}

void CursesTerminal::checkUsable() {
  if (curses_ != nullptr) return;
  const std::string term = environment_.hostValue("TERM");
  const terminfo::TypeFinding finding =
      term.empty() ? terminfo::TypeFinding::unknown : terminfo::lookUpType(term);
  if (finding != terminfo::TypeFinding::usable) refuseType(finding);
  if (ttyIn_ == nullptr) openTerminal();
}

void CursesTerminal::refuseType(terminfo::TypeFinding finding) {
  const std::string term = environment_.hostValue("TERM");
  if (term.empty()) {
    failures_.raise(failure::kTerminalUnusable,
                    "TERM is not set: tolvex needs the terminal's type for its screen.");
  }
  const std::string type = "The terminal type \"" + encoding_.toDosMarkingUnknown(term) + "\"";
  failures_.raise(failure::kTerminalUnusable,
                  ShortString(finding == terminfo::TypeFinding::cannotDrawScreen
                                  ? type + " cannot move the cursor and clear the screen."
                                  : type + " is not known to this system."));
}

void CursesTerminal::present(const ScreenBuffer& screen) {
  start();
  actOnSignals(screen);
  paint(screen);
}

KeyPress CursesTerminal::readKey(const ScreenBuffer& screen) {
  start();
  for (;;) {
    actOnSignals(screen);
    if (repaintWhole_) paint(screen);
    if (const std::optional<KeyPress> press = keys_.next()) {
      if (sizeFits()) return *press;
      // Keys typed blind on a terminal too small to show the screen are
      // dropped, but Esc leaves from there as from the screen, writing nothing.
      if (press->code == key::kEsc && !press->pasted) endRun(0);
      continue;
    }
    waitForInput();
  }
}

void CursesTerminal::dropTypedKeys() {
  // What the terminal holds and what curses read ahead of it; a key or paste
  // the decoder had begun is dropped with them.
  if (curses_ != nullptr) {
    flushinp();
  } else if (tty_ >= 0) {
    tcflush(tty_, TCIFLUSH);
  }
  characters_.reset();
  keys_.reset();
}

void CursesTerminal::bell() {
  if (started_) {
    beep();
  } else if (ttyOut_ != nullptr) {
    writeToTerminal("\a");
  }
}

void CursesTerminal::stop() {
  giveBack(true);
}

void CursesTerminal::giveBack(bool deliverLateSignal) {
  if (!started_) return;
  started_ = false;
  leaveFullScreen();
  rescue_.uninstall();
  const ArrivedSignals late = signals_.take();
  signals_.uninstall();
  const int ending = heldEnding_ != 0 ? heldEnding_ : late.ending;
  // While signals are held the run goes on to its own end, which may take
  // the ending that came meanwhile to tell it.
  heldEnding_ = held_ ? ending : 0;
  heldSuspend_ = false;
  // An ending signal that came too late for a safe point is delivered now,
  // with the handlers the program found, so it is not lost. While signals
  // are held the run is ending on its own failure path, which goes on.
  if (deliverLateSignal && ending != 0 && !held_) raise(ending);
}

void CursesTerminal::holdSignals() {
  held_ = true;
}

void CursesTerminal::releaseSignals() {
  held_ = false;
  if (!started_) return;
  actOnSignals(shown_);
  if (repaintWhole_) paint(shown_);
}

int CursesTerminal::releaseSignalsTakingEnding() {
  if (started_) collectSignals();
  const int ending = heldEnding_;
  heldEnding_ = 0;
  releaseSignals();
  return ending;
}

void CursesTerminal::start() {
  if (started_) return;
  if (ttyIn_ == nullptr) openTerminal();
  // Installed before curses starts, so that curses keeps its hands off them.
  signals_.install();
  rescue_.install();
  saveShellModes();
  if (curses_ == nullptr && !setUpScreen()) {
    rescue_.uninstall();
    signals_.uninstall();
    refuseType(terminfo::TypeFinding::unknown);
  }
  started_ = true;
  repaintWhole_ = true;
  prepareRescue();
  sendCapability(pasteMarksOn_);
  takeNewSize();
  if (!sizeFits()) {
    const std::string text = tooSmallText(rows_, columns_);
    // The run ends on the failure path; a signal now changes nothing.
    giveBack(false);
    failures_.raise(failure::kTerminalUnusable, ShortString(text));
  }
}

void CursesTerminal::openTerminal() {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    // Started without a controlling terminal (from cron, setsid, or ssh
    // without -t): standard input may be a terminal still, but the screen is
    // the controlling terminal's, so there is none to show it on.
    const std::string reason = std::strerror(errno);
    failures_.raise(failure::kTerminalUnusable,
                    ShortString("tolvex needs a terminal for its full screen: /dev/tty: " +
                                encoding_.toDosMarkingUnknown(reason)));
  }
  tty_ = tty;
  const int ttyCopy = fcntl(tty, F_DUPFD_CLOEXEC, 0);
  if (ttyCopy < 0) failures_.raise(dos_error::kTooManyFilesOpen);
  ttyIn_ = fdopen(tty, "r");
  ttyOut_ = fdopen(ttyCopy, "w");
  if (ttyIn_ == nullptr || ttyOut_ == nullptr) failures_.raise(failure::kNotEnoughMemory);
}

bool CursesTerminal::setUpScreen() {
  // The size comes from the terminal itself, not from LINES and COLUMNS.
  use_env(TRUE);
  use_tioctl(TRUE);
  const std::string term = environment_.hostValue("TERM");
  curses_ = newterm(term.empty() ? "unknown" : term.c_str(), ttyOut_, ttyIn_);
  if (curses_ == nullptr) return false;
  set_term(curses_);
  cbreak();  // keys one by one; Ctrl-C, Ctrl-Z and Ctrl-\ keep their signals
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  decodeKeypadByItsBytes();
  nodelay(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  // The pick list scrolls its window by a row; curses may move lines on the
  // terminal instead of sending them again. Writing the last cell must never
  // scroll the window.
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  alternateScreen_ = terminfo::hasStringCapability("smcup");
  clearScreen_ = terminfo::stringCapability("clear");
  // The shape is changed only where the entry says how, and only when it
  // also says how to give the terminal its own shape back.
  setCursorShape_ = terminfo::stringCapability("Ss");
  resetCursorShape_ = terminfo::stringCapability("Se");
  if (resetCursorShape_.empty()) setCursorShape_.clear();
  choosePasteMarks();
  chooseColours();
  leavingBytes_ = bytesThatLeaveFullScreen();
  return true;
}

void CursesTerminal::choosePasteMarks() {
  pasteMarksOn_ = terminfo::stringCapability("BE");
  pasteMarksOff_ = terminfo::stringCapability("BD");
  // An entry that predates BE and BD but addresses the cursor as the VT and
  // xterm family do gets that family's mode 2004, which the members that
  // lack it ignore like any private mode they do not know.
  if (pasteMarksOn_.empty() || pasteMarksOff_.empty()) {
    const bool vtFamily = isVtFamily();
    pasteMarksOn_ = vtFamily ? kBracketedPasteOn : "";
    pasteMarksOff_ = vtFamily ? kBracketedPasteOff : "";
  }
}

std::string CursesTerminal::bytesThatLeaveFullScreen() const {
  // A fault may cut the program's output short inside an escape sequence;
  // CAN ends such a sequence on the VT family and is ignored anywhere else.
  std::string bytes = isVtFamily() ? kCancelSequence : "";
  // What endwin sends (attributes, cursor, keypad, alternate screen), then
  // what leaving full-screen output sends besides.
  for (const char* name : {"sgr0", "cnorm", "rmkx"}) {
    bytes += terminfo::withPadding(terminfo::stringCapability(name));
  }
  bytes +=
      terminfo::withPadding(alternateScreen_ ? terminfo::stringCapability("rmcup") : clearScreen_);
  bytes += terminfo::withPadding(pasteMarksOff_);
  return bytes;
}

void CursesTerminal::saveShellModes() {
  shellModesKnown_ = tcgetattr(tty_, &shellModes_) == 0;
}

void CursesTerminal::prepareRescue() {
  if (!shellModesKnown_) return;
  // The shape the program gave the cursor is undone too, as at the end.
  rescue_.arm(
      tty_, shellModes_,
      shapeChanged_ ? leavingBytes_ + terminfo::withPadding(resetCursorShape_) : leavingBytes_);
}

void CursesTerminal::decodeKeypadByItsBytes() {
  // Entries name some of the keypad's application forms as keys of their
  // own (xterm's keypad 7, "\x1bOw", is KEY_A1), which would read as Home
  // inside the prompt. Those keys are switched off in curses, so the forms
  // arrive as bytes and are decoded as the keypad's characters and Enter.
  for (const char final : std::string_view(kKeypadFinals)) {
    const std::string form = std::string("\x1bO") + final;
    const int code = key_defined(form.c_str());
    if (code > 0) keyok(code, FALSE);
  }
}

void CursesTerminal::chooseColours() {
  colours_ = has_colors() && !environment_.isSet("NO_COLOR");
  if (!colours_) return;
  start_color();
  sixteenColours_ = COLORS >= 16;
}

void CursesTerminal::endRun(int exitCode) {
  // Signals that come with this end (SIGHUP with a hang-up) end nothing more.
  giveBack(false);
  throw ProgramExit{exitCode};
}

void CursesTerminal::collectSignals() {
  const ArrivedSignals arrived = signals_.take();
  if (arrived.ending != 0 && heldEnding_ == 0) heldEnding_ = arrived.ending;
  if (arrived.suspend) heldSuspend_ = true;
  if (arrived.resized || arrived.continued) {
    takeNewSize();
    repaintWhole_ = true;
  }
}

void CursesTerminal::actOnSignals(const ScreenBuffer& screen) {
  collectSignals();
  if (held_) return;
  if (heldEnding_ != 0) endRun(128 + heldEnding_);
  if (heldSuspend_) {
    heldSuspend_ = false;
    suspend(screen);
  }
}

void CursesTerminal::leaveFullScreen() {
  rescue_.disarm();
  shownShape_.reset();
  endwin();
  resetShapeIfChanged();
  sendCapability(pasteMarksOff_);
  // Without an alternate screen the full screen stays behind; the shell's
  // prompt and the closing hints then stand on a clean screen instead.
  if (!alternateScreen_) sendCapability(clearScreen_);
}

void CursesTerminal::suspend(const ScreenBuffer& screen) {
  leaveFullScreen();
  SignalWatch::stopProcess();
  // Continued: the next refresh takes the terminal again; it may have
  // changed size in the meantime, and the shell its modes. A signal that
  // came while the process was stopped waits in the watch for the next safe
  // point.
  saveShellModes();
  prepareRescue();
  takeNewSize();
  repaintWhole_ = true;
  paint(screen);
  sendCapability(pasteMarksOn_);
}

void CursesTerminal::takeNewSize() {
  struct winsize size {};
  if (ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    rows_ = LINES;
    columns_ = COLS;
  }
  if (rows_ != LINES || columns_ != COLS) resizeterm(rows_, columns_);
}

bool CursesTerminal::sizeFits() const {
  return rows_ >= kMinimumRows && columns_ >= kMinimumColumns;
}

void CursesTerminal::showTooSmallNotice() {
  werase(stdscr);
  const std::string notice = "Terminal too small: " + sizeText(kMinimumColumns, kMinimumRows) +
                             " needed, " + sizeText(columns_, rows_) +
                             " now. Esc leaves without changing anything.";
  const std::vector<std::string> lines = wrappedLines(notice, columns_);
  for (int row = 0; row < rows_ && row < static_cast<int>(lines.size()); ++row) {
    mvwaddnstr(stdscr, row, 0, lines[static_cast<std::size_t>(row)].c_str(), columns_);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::paint(const ScreenBuffer& screen) {
  if (!sizeFits()) {
    shown_ = screen;
    repaintWhole_ = true;
    showTooSmallNotice();
    return;
  }
  if (repaintWhole_) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  for (int row = 0; row < ScreenBuffer::kRows; ++row) {
    for (int column = 0; column < ScreenBuffer::kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (repaintWhole_ || cell != shown_.at(row, column)) paintCell(row, column, cell);
    }
  }
  shown_ = screen;
  repaintWhole_ = false;
  placeCursor(screen);
  wnoutrefresh(stdscr);
  doupdate();
  setCursorShape(screen.cursorShape);
}

void CursesTerminal::paintCell(int row, int column, const Cell& cell) {
  const int terminalRow = terminalRowOf(row);
  if (terminalRow < 0) return;
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x0F;
  attr_t attributes = A_NORMAL;
  short pair = 0;
  if (colours_) {
    short cursesForeground = kCursesColourOf[foreground & 7];
    short cursesBackground = kCursesColourOf[background & 7];
    if (sixteenColours_) {
      if (foreground & 8) cursesForeground += 8;
      if (background & 8) cursesBackground += 8;
    } else if (foreground & 8) {
      attributes |= A_BOLD;
    }
    pair = colourPair(cursesForeground, cursesBackground);
  } else {
    // Without colours a lit background (the highlight bar, 0x70) is reverse
    // video and a bright foreground bold; 0x07 is plain text.
    if ((background & 7) != 0) attributes |= A_REVERSE;
    if (foreground & 8) attributes |= A_BOLD;
  }

  wchar_t text[2] = {0, 0};
  cchar_t shown;
  const char32_t glyph = glyphOf(cell.character);
  if (encoding_.utf8() && showsAsOneCell(glyph)) {
    text[0] = static_cast<wchar_t>(glyph);
  } else if (const cchar_t* line = encoding_.utf8() ? nullptr : lineDrawingOf(cell.character)) {
    attr_t lineAttributes = A_NORMAL;
    short linePair = 0;
    getcchar(line, text, &lineAttributes, &linePair, nullptr);
    attributes |= lineAttributes;
  } else {
    text[0] = printableStandIn(cell.character);
  }
  setcchar(&shown, text, attributes, pair, nullptr);
  mvwadd_wch(stdscr, terminalRow, column, &shown);
}

int CursesTerminal::terminalRowOf(int modelRow) const {
  if (rows_ > kMinimumRows) return modelRow;
  // 24 rows: row 23 holds only a horizontal line and gives way to row 24.
  if (modelRow < ScreenBuffer::kRows - 2) return modelRow;
  return modelRow == ScreenBuffer::kRows - 1 ? kMinimumRows - 1 : -1;
}

void CursesTerminal::placeCursor(const ScreenBuffer& screen) {
  int row = terminalRowOf(screen.cursorRow);
  if (row < 0) row = kMinimumRows - 1;
  wmove(stdscr, row, screen.cursorColumn);
}

void CursesTerminal::setCursorShape(CursorShape shape) {
  if (shownShape_ == shape) return;
  shownShape_ = shape;
  curs_set(shape == CursorShape::hidden ? 0 : 1);
  if (setCursorShape_.empty()) return;
  switch (shape) {
    case CursorShape::underline:
    case CursorShape::block:
      sendCapability(terminfo::withParameter(
          setCursorShape_, shape == CursorShape::block ? kSteadyBlock : kSteadyUnderline));
      shapeChanged_ = true;
      break;
    case CursorShape::startup:
      resetShapeIfChanged();
      break;
    case CursorShape::hidden:
      break;
  }
  prepareRescue();
}

void CursesTerminal::resetShapeIfChanged() {
  if (!shapeChanged_) return;
  sendCapability(resetCursorShape_);
  shapeChanged_ = false;
}

short CursesTerminal::colourPair(short foreground, short background) {
  const auto colours = std::make_pair(foreground, background);
  if (const auto known = pairs_.find(colours); known != pairs_.end()) return known->second;
  const int next = static_cast<int>(pairs_.size()) + 1;
  // A terminal with fewer pairs than colour combinations shows the rest in
  // its default colours.
  if (next >= COLOR_PAIRS || next > SHRT_MAX) return 0;
  init_pair(static_cast<short>(next), foreground, background);
  pairs_.emplace(colours, static_cast<short>(next));
  return static_cast<short>(next);
}

std::optional<TerminalInput> CursesTerminal::nextInput(std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    // A wait that a signal cut short goes on to its end. The rest of a
    // character comes with its first byte, or is the next call's.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(deadline - Clock::now(), Clock::duration::zero()));
    wtimeout(stdscr, static_cast<int>(left.count()));
    // Bytes, not curses' own characters: curses takes a byte that begins no
    // character together with the bytes after it, Esc and Enter included.
    const int value = wgetch(stdscr);
    wtimeout(stdscr, 0);
    if (value == ERR) {
      if (Clock::now() < deadline) continue;
      return std::nullopt;
    }
    if (value >= KEY_MIN) return TerminalInput{value, true};
    if (const std::optional<char32_t> character =
            characters_.add(static_cast<unsigned char>(value))) {
      return TerminalInput{static_cast<int>(*character), false};
    }
  }
}

void CursesTerminal::waitForInput() {
  pollfd waits[2] = {{tty_, POLLIN, 0}, {signals_.wakeDescriptor(), POLLIN, 0}};
  if (poll(waits, 2, -1) < 0) return;  // interrupted: the caller looks again
  if (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) endRun(kExitHangup);
  if (waits[0].revents & POLLIN) {
    // Readable with nothing to read is the end of input: the terminal went away.
    int waiting = 0;
    if (ioctl(tty_, FIONREAD, &waiting) == 0 && waiting == 0) endRun(kExitHangup);
  }
}

void CursesTerminal::sendCapability(const std::string& value) {
  if (!value.empty()) writeToTerminal(terminfo::withPadding(value));
}

void CursesTerminal::writeToTerminal(const std::string& bytes) {
  if (ttyOut_ != nullptr) writeAllBytes(fileno(ttyOut_), bytes);
}

}  // namespace tolvex
