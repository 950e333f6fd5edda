/*
 * Runs the launcher under the program name menu and returns run_program's result.
 */
#include "console/machine.h"
#include "launcher.h"

int main() { return console::run_program("menu", menu::run); }
