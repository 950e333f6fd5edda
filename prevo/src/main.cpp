/*
 * Hands `prevo::run` to the console layer and returns its status.
 */
#include "console/machine.h"
#include "prevo.h"

int main() { return console::run_program("prevo", prevo::run); }
