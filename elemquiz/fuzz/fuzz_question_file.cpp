// A question file is either loaded whole, with the count it announces, or
// refused with a failure; it never overruns the bank.
#include <cmath>
#include <cstdint>

#include "console/numbers.h"
#include "fuzz_support.h"
#include "question_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = tr5_fuzz::bytes_of(data, size);
  auto& disk = tr5_fuzz::scratch_disk();
  disk.reset({{"livello.03", bytes}});
  console::Machine& m = tr5_fuzz::scratch_machine("elemquiz");
  elemquiz::QuestionBank bank;
  try {
    elemquiz::load_level(m, 3, bank);
  } catch (const console::Failure&) {
    if (bank.count > elemquiz::kMaxQuestions) __builtin_trap();
    return 0;
  }
  console::InputFile file("livello.03", bytes);
  if (bank.count < 1 || bank.count > elemquiz::kMaxQuestions || file.read_number() != bank.count) __builtin_trap();
  return 0;
}
