// The launcher's main pages, whole, against their golden snapshots.
#include <gtest/gtest.h>

#include "test_support.h"

using namespace menu_test;

namespace {

using console::testing::expect_golden_run;

// Every script gets a new MenuRun, so selection and adverts start afresh. Five Downs reach the
// subscription entry, and three reach the graphics program, which brings up its warning on the
// monochrome adapter.
TEST(Golden, MainPages) {
  RunOptions mono;
  mono.mono_adapter = true;
  const struct {
    std::string script;
    RunOptions options;
  } runs[] = {
      {"snap menu\nkeys m\nsnap menu_mono\nkeys c\nkey Alt+F10\nsnap version_popup\n", {}},
      {repeat("key Down\n", 5) + "key Enter\nsnap subscription\n", {}},
      {repeat("key Down\n", 3) + "key Enter\nsnap graphics_warning\n", mono},
  };
  for (const auto& r : runs) {
    MenuRun run;
    expect_golden_run(run, r.script, TR5_GOLDEN_DIR, r.options);
  }
}

}  // namespace
