// Writes the title picture of elemquiz to the file named on the command line.
#include "output_file.h"
#include "title_picture.h"

int main(int argc, char** argv) {
  return tools::write_output(argc, argv, "elemquiz_picture", "OUTPUT.img", elemquiz_picture::title_picture_file);
}
