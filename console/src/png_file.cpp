// PNG pictures of the screen, with libpng (not in the browser build).
#include <png.h>

#include <cstring>
#include <stdexcept>

#include "console/snapshot.h"
#include "private/whole_file.h"

namespace console {
namespace {

void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

std::string encode_png(const std::vector<unsigned char>& rgb, int width, int height) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot encode a picture of the screen");
  }
  png_set_write_fn(png, &bytes, append_png_bytes, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  // Screens are flat runs of a few colours: one fixed filter packs them as
  // well as trying all five on every row, in a fraction of the time.
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * width * 3));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace

void write_png(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height) {
  // Whole or not at all, so that a reader never meets half a picture and a
  // full disk keeps the last good one.
  if (int err = detail::write_whole_file(path, encode_png(rgb, width, height), false))
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
}

}  // namespace console
