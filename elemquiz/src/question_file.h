#pragma once
// The question files "livello.01" to "livello.05" and the bookmark "indice.liv".
#include <array>
#include <cstdint>
#include <string>

namespace console {
class Machine;
class InputFile;
}  // namespace console

namespace elemquiz {

inline constexpr int kLevels = 5;
inline constexpr int kMaxQuestions = 50;
inline constexpr const char* kSituationFile = "indice.liv";

struct Question {
  std::string text_1;
  std::string text_2;
  std::string answer_a;
  std::string answer_b;
  std::string answer_c;
  std::string answer_d;
  std::string right_key_1;
  std::string right_key_2;

  bool is_right(const std::string& key) const { return key == right_key_1 || key == right_key_2; }
};

// The file of one level: the count, then eight text items per question.
struct QuestionFile {
  static std::string name_of(int level);
  static Question read_question(console::InputFile& file);
};

// The questions of the level in play; slot 0 is never used.
struct QuestionBank {
  int count = 0;
  std::array<Question, kMaxQuestions + 1> questions{};

  const Question& question(int number) const { return questions.at(static_cast<std::size_t>(number)); }
};

// The progress of the test, as held in memory and in "indice.liv".
struct Situation {
  float level = 1;
  std::int16_t question_no = 0;
  float right_answers = 0;
  float score = 0;
  float percent = 0;

  // Back to the first question of the same level.
  void restart_level() {
    question_no = 0;
    right_answers = 0;
    score = 0;
    percent = 0;
  }
};

// True for values the program itself could have written.
bool is_sensible(const Situation& situation);

// Replaces the bank with the questions of the level. Fails on a missing or
// short file and on a count outside 1-50 (a count above 50 after reading the
// first 50 questions, which stay in the bank).
void load_level(console::Machine& m, int level, QuestionBank& bank);

// Reads "indice.liv"; a file whose values make no sense fails as damaged.
Situation load_situation(console::Machine& m);

void save_situation(console::Machine& m, const Situation& situation);

}  // namespace elemquiz
