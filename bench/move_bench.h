// The move's rows of tolvex-bench: build/tolvex-move on a Hudson base at the
// format's limits, beside the floor of the same job, and a board appended to
// a large base beside the same board appended to a small one.
#pragma once

namespace tolvex::bench {

/// The figures of the move, measured in this run.
struct MoveFigures {
  /// The whole move of 200 boards, and the floor beside it (median ms).
  double moveMs = 0;
  double floorMs = 0;
  unsigned messages = 0;
  unsigned files = 0;
  unsigned flushes = 0;
  double outputMib = 0;
  double textMib = 0;
  /// The peak resident memory of the move (median MiB).
  double peakMib = 0;
  /// One board appended to a base of 10,000 messages, and to one of 100.
  double appendLargeMs = 0;
  double appendSmallMs = 0;
  unsigned appendedMessages = 0;
};

/// Writes the bases and measures; throws std::runtime_error when a move
/// fails or leaves other than the messages it should.
MoveFigures measureMove();

}  // namespace tolvex::bench
