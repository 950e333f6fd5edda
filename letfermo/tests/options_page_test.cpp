/*
 * Plays key scripts against the instruction page and its two questions, then checks what was drawn
 * and which GameOptions came back. The dialogue helper runs the page and returns the run, the
 * options and whether the page ended; the tests read the screens from the run by snapshot name.
 * Enter closes the dialogue only after a colour letter has been given, while the sound question
 * may stay unanswered, which leaves the sound off.
 */
#include <gtest/gtest.h>

#include "options_page.h"

#include "headless.h"

namespace letfermo {
namespace {

using testing::expect_shown;

// If the script runs out before options_dialogue returns, finished stays false and options keeps
// its default values, so a test should check finished before it reads them.
struct Dialogue {
  testing::LetfermoRun run;
  GameOptions options;
  bool finished = false;
};

Dialogue dialogue(const std::string& script) {
  Dialogue d;
  d.run.run_page(script, [&](console::Machine& m) {
    // Set before the clear, so that the page is drawn over cells of colour 7 on 0, the 0x07 the
    // tests look for.
    m.screen().color(7, 0);
    m.screen().clear();
    show_instruction_page(m);
    d.options = options_dialogue(m);
    d.finished = true;
    return 0;
  });
  return d;
}

TEST(LetfermoOptions, InstructionPageAsDrawn) {
  const Dialogue d = dialogue("snap page\n");
  const console::Snapshot& s = d.run.snap("page");
  EXPECT_FALSE(d.finished) << "waits for an answer";
  EXPECT_EQ(s.text_at(5, 5, 3), "╔══");
  EXPECT_EQ(s.char_at(5, 78), "╗");
  EXPECT_EQ(s.char_at(14, 5), "║");
  EXPECT_EQ(s.char_at(14, 78), "║");
  expect_shown(s, {
      {23, 76, "══╝"},
      {7, 7, "          LETFERMO: GIOCO DI ABILITA' DIGITALE"},
      {9, 7, "Lo scopo di questo gioco e' quello di fermare l'invasione delle lette-"},
      {11, 7, "del video. Per arrestare quasta marea montante dovete bloccare le let-"},
      {17, 7, "High-Scores."},
      {19, 10, "Colore o Monocromatico? (C/M) _ ←              RETURN"},
      {20, 10, "                                        │       PER"},
      {21, 10, "Suono attivato? (S/N)         _       <─┘    CONFERMARE"}});
  // 0x87 is 0x07 with the blink bit 0x80 added. Once a letter is given, the same cell goes back to
  // 0x07.
  EXPECT_EQ(s.attr_at(19, 40), 0x87) << "blinking underscore";
  EXPECT_EQ(s.attr_at(21, 40), 0x87);
  EXPECT_EQ(s.attr_at(19, 41), 0x07);
  EXPECT_EQ(s.attr_at(7, 20), 0x07);
}

TEST(LetfermoOptions, AnswersMoveTheArrow) {
  const Dialogue d = dialogue("keys c\nsnap colour\nkeys S\nsnap sound\nkey Enter\n");
  const console::Snapshot& c = d.run.snap("colour");
  EXPECT_EQ(c.text_at(19, 40, 4), "c   ");
  // The arrow in column 42 marks the question that takes the next letter: c sends it down to row
  // 21, S back up to row 19. Letters are shown in the case they were typed.
  EXPECT_EQ(c.text_at(21, 40, 4), "_ ← ");
  EXPECT_EQ(c.attr_at(19, 40), 0x07);
  const console::Snapshot& s = d.run.snap("sound");
  EXPECT_EQ(s.text_at(19, 40, 4), "c ← ");
  EXPECT_EQ(s.text_at(21, 40, 4), "S   ");
}

TEST(LetfermoOptions, DialogueOutcomes) {
  struct Case {
    const char* what;
    const char* script;
    bool colour;
    bool sound;
    const char* shown_colour;  // letters at (19, 40) and (21, 40) before the last Enter
    const char* shown_sound;
  };
  // An answer can be replaced, because the questions take turns. In CNM, C picks colour, N turns
  // the sound off, and M lands on the colour question again and overrides C.
  const Case cases[] = {
      {"Enter first is ignored, m then Enter at the sound question",
       "key Enter\nkeys m\nsnap shown\nkey Enter\n", false, false, "m", "_"},
      {"c, s, then Enter back at the colour question", "keys cs\nsnap shown\nkey Enter\n", true, true, "c",
       "s"},
      {"the last letters count", "keys CNM\nsnap shown\nkey Enter\n", false, false, "M", "N"},
      {"sound on then off", "keys csCn\nsnap shown\nkey Enter\n", true, false, "C", "n"},
      {"Escape and other keys are ignored",
       "key Esc\nkeys x1\nkey Enter\nkey ext 72\nkeys c\nkey Esc\nkeys q\nsnap shown\nkey Enter\n", true, false, "c",
       "_"},
  };
  for (const Case& c : cases) {
    const Dialogue d = dialogue(c.script);
    ASSERT_TRUE(d.finished) << c.what;
    // Colour gives base 7, contrast 0 and accent 4. Monochrome swaps the first two and uses 7 for
    // the accent as well.
    EXPECT_EQ(d.options.colours.base, c.colour ? 7 : 0) << c.what;
    EXPECT_EQ(d.options.colours.contrast, c.colour ? 0 : 7) << c.what;
    EXPECT_EQ(d.options.colours.accent, c.colour ? 4 : 7) << c.what;
    EXPECT_EQ(d.options.sound_on, c.sound) << c.what;
    const console::Snapshot& s = d.run.snap("shown");
    EXPECT_EQ(s.char_at(19, 40), c.shown_colour) << c.what;
    EXPECT_EQ(s.char_at(21, 40), c.shown_sound) << c.what;
  }
}

TEST(LetfermoOptions, NoWayOutBeforeAColour) {
  // s and n do not answer the colour question, so Enter has nothing to confirm. The script ends
  // with the page still waiting, which the run reports as status 3.
  const Dialogue d = dialogue("key Esc\nkey Enter\nkeys sn\nkey Enter\nkey Esc\n");
  EXPECT_FALSE(d.finished);
  EXPECT_EQ(d.run.status(), 3);
}

TEST(LetfermoOptions, PageErasedAfterTheDialogue) {
  const Dialogue d = dialogue("keys m\nkey Enter\n");
  ASSERT_TRUE(d.finished);
  const console::Snapshot& s = d.run.snap("final");
  // Columns 5 to 79 take in the frame, whose right edge is at column 78, so a border left behind
  // would fail too.
  for (int row = 5; row <= 23; ++row) EXPECT_EQ(s.text_at(row, 5, 75), std::string(75, ' ')) << row;
}

}  // namespace
}  // namespace letfermo
