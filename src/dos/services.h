// The text, list and file services of one run, held together.
//
// A test creates a fresh `Services` for every run, so no state passes from
// one run to the next.
#pragma once

#include "dos/dos_files.h"
#include "dos/environment.h"
#include "dos/text_file.h"
#include "text/code_page.h"
#include "text/failure.h"
#include "text/short_string.h"
#include "text/text_services.h"

namespace tolvex {

class HostFileSystem;

struct Services {
  Services(HostFileSystem& host, Environment processEnvironment, HostEncoding hostEncoding)
      : environment(std::move(processEnvironment)),
        encoding(hostEncoding),
        text(failures),
        files(host, this->environment, this->encoding, failures),
        textFiles(files, failures) {}

  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  /// The value of an environment variable by DOS rules.
  ShortString environmentValue(const ShortString& name) const {
    return environment.environmentValue(name, encoding);
  }

  Failures failures;
  Environment environment;
  HostEncoding encoding;
  TextServices text;
  DosFiles files;
  TextFiles textFiles;
};

}  // namespace tolvex
