/*
 * Turns the counts and outcomes of a run into words and sends them to the two streams. The helpers
 * build a result as a vector of pieces, each meant to stay whole on a terminal row; the MoveOutput
 * methods put the line's label before them and hand them to a LineWriter. Warnings and the
 * progress bar share standard error, so tell erases the bar before it writes. The quiet flag
 * silences opening lines, result lines and the bar, while warnings and both summaries still go
 * out.
 */
#include "move/move_output.h"

namespace tolvex {

namespace {

// The singular is for a count of 1 alone, so 0 gives "0 messages".
std::string plural(std::uint32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The total is the sum of the two parts: 2 deleted and 1 damaged give "3 left out (2 deleted, 1
// damaged)". It ends without punctuation because resultPieces adds a semicolon and summary a
// comma.
std::string leftOutText(std::uint32_t deleted, std::uint32_t damaged) {
  return std::to_string(deleted + damaged) + " left out (" + std::to_string(deleted) +
         " deleted, " + std::to_string(damaged) + " damaged)";
}

// What a line's result says of the users' last-read pointers on its board.
std::vector<std::string> lastReadPieces(const LineReport& report) {
  const LastReadCounts& counts = report.lastReadCounts;
  // When the state of the base keeps the pointers out, counts.carried is told as the number left
  // out: 3 gives "(3 users' left out)".
  const std::string leftOut = "(" + plural(counts.carried, "user's", "users'") + " left out)";
  switch (report.lastRead) {
    case LastReadOutcome::notCarried:
      // An empty result makes lineReport add nothing, not even the joining semicolon.
      return {};
    case LastReadOutcome::carried: {
      // The comma moves with the clamped count. With 5 carried, 2 clamped and 1 skipped the row
      // reads "5 carried (2 past the board's last message), 1 skipped"; with none clamped it reads
      // "5 carried, 1 skipped".
      std::vector<std::string> pieces = {
          "last-read pointers:",
          std::to_string(counts.carried) +
              (report.outcome == LineOutcome::wouldMove ? " would be carried" : " carried") +
              (counts.clamped > 0 ? "" : ",")};
      if (counts.clamped > 0) {
        pieces.push_back("(" + std::to_string(counts.clamped) + " past the board's last message),");
      }
      pieces.push_back(std::to_string(counts.skipped) + " skipped");
      return pieces;
    }
    case LastReadOutcome::baseHeldMessages:
      return {"no last-read pointers,", "as the base held messages before", leftOut};
    case LastReadOutcome::lastReadCutShort:
      return {"no last-read pointers,", "as the base's .JLR ends in a record cut short", leftOut};
  }
  // The switch has no default, so a compiler can warn when a new outcome is given no case here.
  return {};
}

// The pieces of a line's result after its label: its counts, then what
// it says of the base, each kept whole on a row of the terminal.
std::vector<std::string> resultPieces(const LineReport& report) {
  const std::string leftOut = leftOutText(report.deleted, report.damaged()) + ";";
  const std::string messages = plural(report.moved, "message", "messages");
  const std::string earlier = plural(report.earlierMessages, "message", "messages");
  // The leading space is part of the text because it joins the count's own piece: 40 moved with 3
  // in transit gives "40 moved (3 in transit),".
  const std::string inTransit =
      report.inTransit == 0 ? "" : " (" + std::to_string(report.inTransit) + " in transit)";
  // Each case gives at least one piece, and a new one must too: lineReport appends a semicolon to
  // the last piece when last-read pointers follow.
  switch (report.outcome) {
    case LineOutcome::doneBefore:
      return {"done before (" + messages + "),", "skipped"};
    case LineOutcome::completed:
      return {messages + " moved by a run that ended early;", "the line is now complete"};
    case LineOutcome::wouldMove:
      return {std::to_string(report.moved) + " would be moved" + inTransit + ",", leftOut,
              report.newBase ? "the base would be created" : "the base holds " + earlier};
    case LineOutcome::moved:
      return {std::to_string(report.moved) + " moved" + inTransit + ",", leftOut,
              report.newBase ? "new base" : "after " + earlier + " of the base"};
    case LineOutcome::failed:
      return {"not moved"};
  }
  return {};
}

/// The differences a check's result line names; the warnings name them all.
constexpr std::size_t kDifferencesShown = 3;

std::string differenceText(const MessageDifference& difference) {
  return "Hudson message " + std::to_string(difference.hudsonNumber) + " (JAM " +
         std::to_string(difference.jamNumber) + "): " + difference.what;
}

std::vector<std::string> checkPieces(const LineCheck& check) {
  switch (check.outcome) {
    case LineCheck::Outcome::verified:
      if (check.lastReads > 0) {
        return {"verified,", plural(check.messages, "message", "messages") + ",",
                plural(check.lastReads, "last-read record", "last-read records")};
      }
      return {"verified,", plural(check.messages, "message", "messages")};
    case LineCheck::Outcome::notDone:
      return {check.interrupted ? "begun by a run that ended early, not done" : "not done"};
    case LineCheck::Outcome::unreadable:
      return {"not verified:", check.problem};
    case LineCheck::Outcome::differs:
      break;
  }
  // A problem counts as one difference beside the listed ones. A problem and 5 differences give "6
  // differences:", the problem, the first 3 differences and "and 2 more".
  const std::size_t count = check.differences.size() + (check.problem.empty() ? 0 : 1);
  std::vector<std::string> pieces = {
      plural(static_cast<std::uint32_t>(count), "difference", "differences") + ":"};
  if (!check.problem.empty()) pieces.push_back(check.problem + ";");
  for (std::size_t i = 0; i < check.differences.size() && i < kDifferencesShown; ++i) {
    pieces.push_back(differenceText(check.differences[i]) + ";");
  }
  if (check.differences.size() > kDifferencesShown) {
    pieces.push_back("and " + std::to_string(check.differences.size() - kDifferencesShown) +
                     " more");
  } else {
    // Nothing follows the last piece here, so its closing semicolon is taken off again. In the
    // other branch "and N more" follows, and the semicolon before it stays.
    pieces.back().pop_back();
  }
  return pieces;
}

}  // namespace

// The encoding is kept by reference and must outlive this object. The warnings and the bar are
// given the same stream and width, which is why they have to take turns on it.
MoveOutput::MoveOutput(const MoveStreams& streams, const HostEncoding& encoding, bool quiet)
    : encoding_(encoding),
      quiet_(quiet),
      out_(streams.out, streams.outColumns, encoding.utf8()),
      err_(streams.err, streams.errColumns, encoding.utf8()),
      bar_(streams.err, streams.errColumns, encoding.utf8(), !quiet) {}

std::string MoveOutput::shown(const ShortString& dosText) const {
  return encoding_.toHostReadable(dosText.view());
}

BarLabel MoveOutput::labelOf(const MoveLine& line) const {
  return {"Board " + std::to_string(line.board) + " -> ", shown(line.jamPath)};
}

void MoveOutput::say(const std::string& text) {
  if (!quiet_) out_.writeText(text);
}

void MoveOutput::tell(const std::string& text) {
  bar_.clear();
  err_.writeText(std::string(kMoveProgramName) + ": " + text);
}

void MoveOutput::writeResult(const MoveLine& line, std::vector<std::string> result) {
  const BarLabel label = labelOf(line);
  // The label's head is split into words that may wrap, while the path and its colon stay one
  // piece.
  std::vector<std::string> pieces = wordsOf(label.head);
  pieces.push_back(label.path + ":");
  for (std::string& piece : result) pieces.push_back(std::move(piece));
  out_.write(pieces);
}

void MoveOutput::lineReport(const MoveLine& line, const LineReport& report) {
  // The result line goes to standard output but the bar stands on standard error, so the bar has
  // to go first even when there is no note to tell.
  bar_.clear();
  const std::string board = "board " + std::to_string(line.board);
  for (const std::string& note : report.notes) tell(board + ": " + note);
  for (const LeftOutMessage& message : report.leftOut) {
    tell(board + ", Hudson message " + std::to_string(message.number) +
         " left out: " + message.reason);
  }
  // Notes and left-out messages are told above this point, so a quiet run still gets them.
  if (quiet_) return;
  std::vector<std::string> result = resultPieces(report);
  const std::vector<std::string> lastReads = lastReadPieces(report);
  // A failed line carried nothing and a line done before was skipped, so neither speaks of
  // pointers. A line completed from an earlier run does.
  if (!lastReads.empty() && report.outcome != LineOutcome::failed &&
      report.outcome != LineOutcome::doneBefore) {
    result.back() += ";";
    result.insert(result.end(), lastReads.begin(), lastReads.end());
  }
  writeResult(line, std::move(result));
}

void MoveOutput::summary(const MoveTotals& totals, bool dryRun) {
  bar_.clear();
  std::vector<std::string> pieces = {
      dryRun ? "Would move:" : "Summary:", plural(totals.lines, "line", "lines") + ",",
      plural(totals.moved, "message", "messages") + (dryRun ? "," : " moved,"),
      leftOutText(totals.deleted, totals.damaged) + ",",
      plural(totals.linesBefore, "line", "lines") + " done before"};
  if (totals.lastReads) {
    // The totals' last piece has no ending of its own, so the semicolon is added when pointer
    // totals follow it.
    pieces.back() += ";";
    pieces.push_back("last-read pointers:");
    pieces.push_back(std::to_string(totals.lastReadsCarried) +
                     (dryRun ? " would be carried," : " carried,"));
    pieces.push_back(std::to_string(totals.lastReadsLeftOut) + " left out");
  }
  out_.write(pieces);
}

void MoveOutput::lineCheck(const MoveLine& line, const LineCheck& check) {
  const std::string board = "board " + std::to_string(line.board);
  // All differences are told here, also in a quiet run; the result line below shows the first few.
  for (const MessageDifference& difference : check.differences) {
    tell(board + ", " + differenceText(difference));
  }
  if (!quiet_) writeResult(line, checkPieces(check));
}

void MoveOutput::verifySummary(const VerifyTotals& totals) {
  out_.write(
      {"Verified:",
       std::to_string(totals.verified) + " of " + plural(totals.lines, "line", "lines") + ",",
       plural(totals.messages, "message", "messages") + ",",
       std::to_string(totals.failed) + " not verified,",
       std::to_string(totals.notDone) + " not done"});
}

void MoveOutput::progress(const MoveLine& line, std::uint32_t done, std::uint32_t total) {
  bar_.show(labelOf(line), done, total);
}

void MoveOutput::lockWaited(const MoveLine& line, const std::string& limit) {
  // The warning comes first because tell erases the bar; in the other order the waiting text would
  // be wiped at once.
  tell(shown(line.jamPath) + " is locked by another program; waiting up to " + limit + " for it");
  bar_.showWaiting(labelOf(line), limit);
}

}  // namespace tolvex
