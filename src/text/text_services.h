// TextServices: the text operations that depend on the run's state.
#pragma once

#include "text/short_string.h"

namespace tolvex {

class Failures;

/// The text operations that depend on program state: the failure of
/// `concatenate` and the exact comparison switch of `textEquals`.
class TextServices {
 public:
  explicit TextServices(Failures& failures) : failures_(failures) {}

  /// left followed by right, at most 254 characters; raises "Character size
  /// out of bounds." when they hold 255 or more together.
  ShortString concatenate(const ShortString& left, const ShortString& right);
  /// Equality under the exact comparison (trailing blanks do not count, an
  /// empty left text equals only an empty right text), or, with it off,
  /// whether right is a prefix of left.
  bool textEquals(const ShortString& left, const ShortString& right) const;

  void setExactComparison(bool on) { exactComparison_ = on; }
  bool exactComparison() const { return exactComparison_; }

 private:
  Failures& failures_;
  bool exactComparison_ = false;
};

}  // namespace tolvex
