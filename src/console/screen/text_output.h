// Standard output and standard error as the program writes to them.
//
// The program writes code page 437 text; a `HostStream` converts it to the
// locale's encoding on its way to a host file descriptor, and a
// `CapturedOutput` keeps it for tests.
#pragma once

#include <string>
#include <string_view>

#include "console/text/code_page.h"

namespace tolvex {

class TextOutput {
 public:
  virtual ~TextOutput() = default;
  /// Writes code page 437 text; a failed write is not reported.
  virtual void write(std::string_view dosText) = 0;
  /// Whether the stream is a terminal (the banner then moves its cursor).
  virtual bool isTerminal() const = 0;
};

class HostStream : public TextOutput {
 public:
  HostStream(int fd, const HostEncoding& encoding) : fd_(fd), encoding_(encoding) {}
  void write(std::string_view dosText) override;
  bool isTerminal() const override;

 private:
  int fd_;
  HostEncoding encoding_;
};

class CapturedOutput : public TextOutput {
 public:
  void write(std::string_view dosText) override { text_.append(dosText); }
  bool isTerminal() const override { return false; }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace tolvex
