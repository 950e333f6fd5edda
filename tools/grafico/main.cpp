// Writes the overview picture "GRAFICO" computed with plotfrac's own code.
#include "output_file.h"
#include "overview.h"

int main(int argc, char** argv) {
  return tools::write_output(argc, argv, "grafico", "OUTPUT_FILE", plotfrac::make_overview_picture);
}
