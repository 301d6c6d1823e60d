// The process environment as DOS shows it to the program.
#pragma once

#include <string>
#include <vector>

#include "text/short_string.h"

namespace tolvex {

class HostEncoding;

class Environment {
 public:
  /// Entries of the form NAME=value, in host text.
  explicit Environment(std::vector<std::string> entries) : entries_(std::move(entries)) {}
  /// The process's own environment.
  static Environment fromProcess();

  /// The value of a variable by DOS rules: blanks before an entry's name are
  /// skipped, a name ends at "=", a blank or its end, and letters are matched
  /// as upper case; "" when there is none. The value is converted to code page
  /// 437, a character without a code page 437 form as "?", which no DOS name
  /// holds.
  ShortString environmentValue(const ShortString& name, const HostEncoding& encoding) const;

  /// The host text of a variable matched exactly by name, for the host-side
  /// settings (drive mapping, NO_COLOR); empty when unset.
  std::string hostValue(const std::string& name) const;
  bool isSet(const std::string& name) const;

 private:
  std::vector<std::string> entries_;
};

}  // namespace tolvex
