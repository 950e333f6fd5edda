#pragma once
// A multiple-choice chemistry test in five levels.
namespace console {
class Machine;
}

namespace elemquiz {

int run(console::Machine& m);

}  // namespace elemquiz
