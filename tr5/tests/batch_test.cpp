/*
 * Checks how parse_batch_line sorts a single line into a kind and a text, without a machine or a
 * disk. One table feeds one parameterized test, which compares both results for each entry. The
 * table runs from accepted commands through odd spacing and lines that do nothing to refusals.
 */
#include <gtest/gtest.h>

#include "batch.h"

namespace {

using tr5::CommandKind;

struct LineCase {
  const char* line;
  CommandKind kind;
  // What remains for the kind: a program name in lower case, a file name trimmed but in its own
  // case, or the ECHO message after one separating blank, so "echo  due  blank" keeps " due
  // blank".
  const char* text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase; without it a failing case is printed as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class BatchLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(BatchLine, IsUnderstoodOrRefused) {
  const LineCase& c = GetParam();
  const tr5::BatchCommand command = tr5::parse_batch_line(c.line);
  EXPECT_EQ(command.kind, c.kind) << c.line;
  // Compared for refusals too: "prevo /x" must give an empty text, not "prevo".
  EXPECT_EQ(command.text, c.text) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BatchLine,
    ::testing::Values(
        // what the launcher writes
        LineCase{"ECHO Ancora un attimo", CommandKind::echo, "Ancora un attimo"},
        LineCase{"elemquiz", CommandKind::program, "elemquiz"}, LineCase{"tr5", CommandKind::again, ""},
        LineCase{"Type addio.txt", CommandKind::type, "addio.txt"},
        // the same in other cases and spacing
        LineCase{"echo  due  blank", CommandKind::echo, " due  blank"}, LineCase{"ECHO.", CommandKind::echo, ""},
        LineCase{"PLOTFRAC", CommandKind::program, "plotfrac"}, LineCase{"  Prevo  ", CommandKind::program, "prevo"},
        LineCase{"@letfermo", CommandKind::program, "letfermo"}, LineCase{"menu", CommandKind::program, "menu"},
        LineCase{"TR5", CommandKind::again, ""}, LineCase{"TYPE  ADDIO.TXT ", CommandKind::type, "ADDIO.TXT"},
        // nothing to do
        LineCase{"", CommandKind::nothing, ""}, LineCase{"   ", CommandKind::nothing, ""},
        LineCase{"REM niente", CommandKind::nothing, ""}, LineCase{":etichetta", CommandKind::nothing, ""},
        LineCase{"ECHO OFF", CommandKind::nothing, ""}, LineCase{"ECHO", CommandKind::nothing, ""},
        // not on this disk, or not allowed
        LineCase{"clinico", CommandKind::refused, ""}, LineCase{"prevo /x", CommandKind::refused, ""},
        LineCase{"prevo.exe", CommandKind::refused, ""}, LineCase{"./prevo", CommandKind::refused, ""},
        LineCase{"/bin/sh", CommandKind::refused, ""}, LineCase{"..\\menu", CommandKind::refused, ""},
        LineCase{"A:menu", CommandKind::refused, ""}, LineCase{"tr5 again", CommandKind::refused, ""},
        LineCase{"sh -c prevo", CommandKind::refused, ""}, LineCase{"prevo;sh", CommandKind::refused, ""},
        LineCase{"Type /etc/passwd", CommandKind::refused, ""}, LineCase{"Type ../addio.txt", CommandKind::refused, ""},
        LineCase{"Type", CommandKind::refused, ""}, LineCase{"Type a b", CommandKind::refused, ""},
        LineCase{"DEL menu.ini", CommandKind::refused, ""}));

}  // namespace
