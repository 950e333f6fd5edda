// Stands in for a disk program that reads the keyboard before it draws
// anything, so a snapshot shows the screen just as the batch file left it.
#include "console/machine.h"

int main() {
  return console::run_program("first_read", [](console::Machine& m) {
    m.keyboard().wait();
    return 0;
  });
}
