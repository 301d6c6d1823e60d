#include "convert/earlier_batches.h"

#include <unordered_set>

#include "formats/batch/converter_line.h"
#include "move/done_record.h"

namespace tolvex {

namespace {

// What tells two calls apart: the board and the path, as the record of what
// is done compares them; for a line that cannot be carried out, its text.
std::string callKey(const ConverterCall& call) {
  return call.line ? doneKeyOf(call.line->board, call.line->jamPath) : "text " + call.text;
}

bool recordedDone(const DoneStates& done, const ConverterCall& call) {
  if (!call.line) return false;
  const auto it = done.find(callKey(call));
  return it != done.end() && it->second.stage == LineState::Stage::done;
}

// DOS could never carry out a line too long for its command line, nor one
// that holds a NUL or an end-of-file byte as written.
bool couldBeCarriedOut(const ConverterCall& call) {
  return call.text.size() <= ShortString::kMaxLength &&
         call.text.find_first_of(std::string_view("\0\x1A", 2)) == std::string::npos;
}

// A record that cannot be read shows no line done: every line stays.
DoneStates doneStatesOf(std::string_view record) {
  DoneStates states;
  std::int64_t wholeLength = 0;
  unsigned badLine = 0;
  if (!readDoneStates(record, states, wholeLength, badLine)) states.clear();
  return states;
}

}  // namespace

std::vector<ShortString> pendingEarlierLines(const EarlierBatchTexts& earlier,
                                             const std::vector<ShortString>& newLines) {
  std::unordered_set<std::string> seen;
  for (const ShortString& line : newLines) {
    for (const ConverterCall& call : converterCallsOf(line.view())) seen.insert(callKey(call));
  }
  const DoneStates done = doneStatesOf(earlier.doneRecord);
  std::vector<ShortString> pending;
  for (const std::string* text : {&earlier.keptBatch, &earlier.batch}) {
    for (const ConverterCall& call : converterCallsOf(*text)) {
      if (!couldBeCarriedOut(call) || recordedDone(done, call) ||
          !seen.insert(callKey(call)).second) {
        continue;
      }
      pending.push_back(call.line ? converterLine(call.line->board, call.line->jamPath)
                                  : ShortString(call.text));
    }
  }
  return pending;
}

}  // namespace tolvex
