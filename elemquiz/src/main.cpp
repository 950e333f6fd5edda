/*
 * Hands the quiz's run function to the console library, which runs it.
 */
#include "console/machine.h"
#include "elemquiz.h"

int main() { return console::run_program("elemquiz", elemquiz::run); }
