// The program entry: hands the arguments to the driver and ends the process
// with the exit code the run ends with.
#include "driver/entry.h"

int main(int argc, char** argv) {
  return tolvex::runFromHost(argc, argv);
}
