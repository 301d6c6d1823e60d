// Running a step in a child process, for tests of what the files show after
// a process ended abruptly.
#pragma once

#include <functional>

namespace tolvex::test {

/// Runs a step in a child process that ends abruptly (_exit) wherever the
/// step makes it; the child's wait status.
int statusOfChild(const std::function<void()>& step);

}  // namespace tolvex::test
