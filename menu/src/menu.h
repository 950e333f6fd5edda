#pragma once
// The menu's entry, under the name every program of the disk has for it.
#include "launcher.h"
