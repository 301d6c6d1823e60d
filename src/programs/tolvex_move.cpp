// The entry of tolvex-move: hands the arguments to its driver and ends the
// process with the exit code the run ends with.
#include "move/move_program.h"

int main(int argc, char** argv) {
  return tolvex::runMoveFromHost(argc, argv);
}
