#pragma once
#include "setup.h"

namespace tr5 {

// The whole command procedure, once the command line is read.
int run_tr5(const Options& options);

}  // namespace tr5
