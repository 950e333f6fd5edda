#pragma once
// Files of the current directory: CR LF text lines, items, pictures.
// Names match without regard to case; a name that would leave the directory
// fails as a bad file name. A replaced file is written beside the old one and
// renamed over it when closed, so it is written whole or not at all; it keeps
// its permission bits, and one made read-only is refused (permission denied).
// Only regular files are read or replaced: anything else under the name (a
// folder, a FIFO, a device) is there, and fails at once as a bad file name.
// A link to another file of the folder is followed and kept (its file is
// replaced); a link that leads elsewhere fails as a bad file name.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace console {

class Machine;

class InputFile {
 public:
  InputFile() = default;
  InputFile(std::string name, std::string bytes);

  // A whole line (CR LF, LF or end of file ends it), as UTF-8.
  std::string read_line();
  // An item: blanks and line ends skipped first; unquoted items end at a
  // comma or line end (trailing blanks dropped); quoted ones run to the next
  // double quote and may hold commas.
  std::string read_item();
  // A number item, read by its leading number.
  double read_number();
  bool at_end() const;
  void close();
  const std::string& name() const { return name_; }

 private:
  void skip_separator();
  std::string name_;
  std::string bytes_;
  std::size_t pos_ = 0;
};

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;
  ~OutputFile();  // not closed: the old file stays as it was

  void write(std::string_view utf8);
  void write_line(std::string_view utf8 = {});
  void write_bytes(std::string_view bytes);
  // Writes what the file holds so far out beside the old one (a full disk
  // fails here); the file is put in place only when it is closed.
  void flush();
  // Writes the file out and puts it in place.
  void close();
  bool is_open() const { return impl_ != nullptr; }

 private:
  friend class Disk;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Disk {
 public:
  // A start in the folder finishes or drops what processes that are gone
  // left half-saved there.
  Disk(Machine& machine, std::filesystem::path directory);

  bool exists(std::string_view name);
  InputFile open_input(std::string_view name);
  OutputFile create(std::string_view name);
  // Closes every file still open: outputs are written out.
  void close_all();
  // Closes several files at once: whatever the moment of a crash, the next
  // start finds either all of them replaced or none.
  void close_together(std::initializer_list<OutputFile*> files);

  std::string read_bytes(std::string_view name);
  void write_bytes(std::string_view name, std::string_view bytes);

  // The host path a name stands for (existing file found without regard to
  // case, else the name as given). Fails as a bad file name.
  std::filesystem::path resolve(std::string_view name);
  // The file a name stands for: resolve's, or the file of the folder a link
  // there leads to. Fails as a bad file name for a link that leads elsewhere.
  std::filesystem::path file_for(std::string_view name);
  const std::filesystem::path& directory() const { return directory_; }

  // Registry of open outputs, for close_all.
  void opened(OutputFile::Impl* file);
  void closed(OutputFile::Impl* file);

 private:
  Machine& machine_;
  std::filesystem::path directory_;
  std::vector<OutputFile::Impl*> open_;
};

}  // namespace console
