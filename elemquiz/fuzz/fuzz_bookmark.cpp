// indice.liv: a bookmark is refused, or gives a situation the test could
// have reached; saved, it reads back, and from then on stays as it is (the
// file keeps seven digits, so a longer number of a hand-made file is
// rounded once).
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "question_file.h"

namespace {
bool same(const elemquiz::Situation& a, const elemquiz::Situation& b) {
  return a.level == b.level && a.question_no == b.question_no && a.right_answers == b.right_answers &&
         a.score == b.score && a.percent == b.percent;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& disk = tr5_fuzz::scratch_disk();
  disk.reset({{elemquiz::kSituationFile, tr5_fuzz::bytes_of(data, size)}});
  console::Machine& m = tr5_fuzz::scratch_machine("elemquiz");
  elemquiz::Situation s;
  try {
    s = elemquiz::load_situation(m);
  } catch (const console::Failure&) {
    return 0;
  }
  if (!elemquiz::is_sensible(s)) __builtin_trap();
  elemquiz::save_situation(m, s);
  const elemquiz::Situation saved = elemquiz::load_situation(m);
  elemquiz::save_situation(m, saved);
  if (!same(elemquiz::load_situation(m), saved)) __builtin_trap();
  return 0;
}
