#include "question_file.h"

#include <cmath>

#include "console/disk.h"
#include "console/failure.h"
#include "console/machine.h"
#include "console/numbers.h"

namespace elemquiz {
namespace {

// The machine's number for an index beyond an array's bounds.
constexpr int kSubscriptOutOfRange = 9;

bool is_whole(double value) { return std::isfinite(value) && std::floor(value) == value; }

}  // namespace

std::string QuestionFile::name_of(int level) { return "livello.0" + std::to_string(level); }

Question QuestionFile::read_question(console::InputFile& file) {
  Question q;
  q.text_1 = file.read_item();
  q.text_2 = file.read_item();
  q.answer_a = file.read_item();
  q.answer_b = file.read_item();
  q.answer_c = file.read_item();
  q.answer_d = file.read_item();
  q.right_key_1 = file.read_item();
  q.right_key_2 = file.read_item();
  return q;
}

void load_level(console::Machine& m, int level, QuestionBank& bank) {
  bank = QuestionBank{};
  console::InputFile file = m.disk().open_input(QuestionFile::name_of(level));
  const double count = file.read_number();
  // A count below 1 or with a fraction would never meet the question number.
  if (!is_whole(count) || count < 1) m.fail(kSubscriptOutOfRange, "question count");
  for (int i = 1; i <= count; ++i) {
    if (i > kMaxQuestions) m.fail(kSubscriptOutOfRange, "more than 50 questions");
    bank.questions[static_cast<std::size_t>(i)] = QuestionFile::read_question(file);
    bank.count = i;
  }
  file.close();
}

bool is_sensible(const Situation& s) {
  const float q = s.question_no;
  return is_whole(s.level) && s.level >= 1 && s.level <= kLevels &&  //
         s.question_no >= 0 && s.question_no <= kMaxQuestions &&      //
         s.right_answers >= 0 && s.right_answers <= q &&              //
         std::fabs(s.score) <= q &&                                   //
         s.percent >= 0 && s.percent <= 100;
}

Situation load_situation(console::Machine& m) {
  console::InputFile file = m.disk().open_input(kSituationFile);
  const double level = file.read_number();
  const double question_no = file.read_number();
  const double right_answers = file.read_number();
  const double score = file.read_number();
  const double percent = file.read_number();
  file.close();
  // Checked whole before it is taken, so a damaged file never reaches the test.
  if (!is_whole(question_no) || question_no < 0 || question_no > kMaxQuestions)
    m.fail(console::error::illegal_function_call, "damaged indice.liv");
  Situation s;
  s.level = static_cast<float>(level);
  s.question_no = static_cast<std::int16_t>(question_no);
  s.right_answers = static_cast<float>(right_answers);
  s.score = static_cast<float>(score);
  s.percent = static_cast<float>(percent);
  if (!is_sensible(s)) m.fail(console::error::illegal_function_call, "damaged indice.liv");
  // Seven digits do not tell every 32-bit value apart: where the file holds
  // the text of the percentage the counters give, take that very value.
  if (s.question_no > 0) {
    const float computed = s.right_answers / static_cast<float>(s.question_no) * 100.0f;
    if (console::data_single(computed) == console::data_single(s.percent)) s.percent = computed;
  }
  return s;
}

void save_situation(console::Machine& m, const Situation& s) {
  console::OutputFile file = m.disk().create(kSituationFile);
  file.write_line(console::data_single(s.level));
  file.write_line(console::data_single(static_cast<float>(s.question_no)));
  file.write_line(console::data_single(s.right_answers));
  file.write_line(console::data_single(s.score));
  file.write_line(console::data_single(s.percent));
  file.close();
}

}  // namespace elemquiz
