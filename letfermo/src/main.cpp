/*
 * Starts the game through the console library's program runner.
 */
#include "console/machine.h"
#include "letfermo.h"

int main() { return console::run_program("letfermo", letfermo::run); }
