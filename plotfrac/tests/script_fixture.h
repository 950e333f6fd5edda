#pragma once
// Runs plotfrac on a headless machine with a key script, in a folder of its own.
#include <memory>
#include <string>

#include "console/headless.h"
#include "console/machine.h"
#include "console/testing.h"

namespace plotfrac::testing {

// Keys that lead from the title page to an entry and confirm it.
inline const std::string kToOverview = "key Down\nkey Enter\n";
inline const std::string kToZoomFigure = "key Down\nkey Down\nkey Enter\n";
inline const std::string kToContinue = "key Up\nkey Enter\n";
// From the cursor at its start, a 3 x 3 window confirmed at once.
inline const std::string kSmallWindow = "keys B\nkey Enter\n";

class ScriptRun {
 public:
  ScriptRun();
  // Writes the shipped overview picture into the folder.
  void install_overview();
  void write(const std::string& name, const std::string& bytes);
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

  // Runs the program from its start; returns its status (3: script used up).
  int run(const std::string& script);

  const console::Snapshot& snap(const std::string& name) const;
  std::string text(const std::string& snap_name, int row, int col, int len) const;
  int pixel(const std::string& snap_name, int x, int y) const;
  console::Machine& machine() { return *machine_; }
  const console::testing::TempDir& dir() const { return dir_; }

 private:
  console::testing::TempDir dir_;
  std::unique_ptr<console::Machine> machine_;
};

// The six lines of a parameter file.
std::string params_file(float column, float row, double step, double origin_re, double origin_im);

}  // namespace plotfrac::testing
