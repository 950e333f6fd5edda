/*
 * Hands plotfrac::run to the console's program runner and returns its status.
 */
#include "console/machine.h"
#include "plotfrac.h"

int main() { return console::run_program("plotfrac", plotfrac::run); }
