// Standard output and standard error as the program writes to them.
//
// The program writes code page 437 text; a `HostStream` converts it to the
// locale's encoding on its way to a host file descriptor, and a
// `CapturedOutput` keeps it for tests. Text from files or the host goes out
// as the screen shows file text, every byte as its glyph, so that no control
// byte in it reaches a terminal.
#pragma once

#include <string>
#include <string_view>

#include "text/code_page.h"

namespace tolvex {

/// Writes host bytes to a file descriptor, all of them, going on after a
/// write a signal interrupted; stops at the first refused write.
void writeAllBytes(int fd, std::string_view bytes);

class TextOutput {
 public:
  virtual ~TextOutput() = default;
  /// Writes code page 437 text; a failed write is not reported.
  virtual void write(std::string_view dosText) = 0;
  /// Writes code page 437 text each byte as its glyph, with no control
  /// meaning; a failed write is not reported.
  virtual void writeGlyphs(std::string_view dosText) = 0;
  /// Whether the stream is a terminal (the banner then moves its cursor).
  virtual bool isTerminal() const = 0;
};

class HostStream : public TextOutput {
 public:
  HostStream(int fd, const HostEncoding& encoding) : fd_(fd), encoding_(encoding) {}
  void write(std::string_view dosText) override;
  void writeGlyphs(std::string_view dosText) override;
  bool isTerminal() const override;

 private:
  int fd_;
  HostEncoding encoding_;
};

class CapturedOutput : public TextOutput {
 public:
  void write(std::string_view dosText) override { text_.append(dosText); }
  /// Kept as the code page 437 bytes: the glyphs are a host matter.
  void writeGlyphs(std::string_view dosText) override { text_.append(dosText); }
  bool isTerminal() const override { return false; }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace tolvex
