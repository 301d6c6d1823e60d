// What a step of a run found, or the end of the run it decided on instead:
// the one shape in which the programs' steps hand an end back to the place
// where their run ends. Each program says what its end holds (its message
// and its exit code).
#pragma once

#include <utility>
#include <variant>

namespace tolvex {

template <typename Value, typename End>
class Outcome {
 public:
  Outcome(Value value) : outcome_(std::move(value)) {}  // NOLINT: a step returns its value
  Outcome(End end) : outcome_(std::move(end)) {}        // NOLINT: or the end it decided on

  bool ended() const { return std::holds_alternative<End>(outcome_); }
  const End& end() const { return std::get<End>(outcome_); }
  Value& value() { return std::get<Value>(outcome_); }

 private:
  std::variant<Value, End> outcome_;
};

}  // namespace tolvex
