// Where the test suite finds the programs built beside it.
//
// The programs sit in the build directory, the test binary in its tests/
// folder (tolvex-bench in the build directory itself), so the path is found
// from the running binary, not from where the build once was: a build
// directory that is moved or copied keeps working.
#pragma once

#include <string>

namespace tolvex::test {

/// The host path of a built program ("tolvex", "console_demo" ...).
std::string builtProgram(const std::string& name);

}  // namespace tolvex::test
