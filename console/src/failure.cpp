/*
 * Turns error codes and host errno values into Failure exceptions that carry a code, a location
 * and an Italian message. Open locations are registered in one list shared by all threads under a
 * mutex. A Failure built without a location takes the current value of the one opened last.
 */
#include "console/failure.h"

#include <cerrno>
#include <mutex>
#include <vector>

#include "private/failure_location.h"

namespace console {

// The views point at string literals, so they stay valid for the whole run. Unknown codes get
// "Errore".
std::string_view error_message(int code) {
  switch (code) {
    case error::illegal_function_call: return "Chiamata di funzione non valida";
    case error::overflow: return "Overflow";
    case error::division_by_zero: return "Divisione per zero";
    case error::type_mismatch: return "Tipo non corrispondente";
    case error::device_timeout: return "Periferica non risponde";
    case error::printer_not_ready: return "Stampante non pronta";
    case error::out_of_paper: return "Carta esaurita";
    case error::bad_file_number: return "Numero di file errato";
    case error::file_not_found: return "File non trovato";
    case error::bad_file_mode: return "Modo di file errato";
    case error::device_io_error: return "Errore di lettura o scrittura";
    case error::disk_full: return "Disco pieno";
    case error::input_past_end: return "Lettura oltre la fine del file";
    case error::bad_file_name: return "Nome di file errato";
    case error::permission_denied: return "Permesso negato";
    case error::disk_not_ready: return "Disco non pronto";
    case error::path_not_found: return "Percorso non trovato";
    default: return "Errore";
  }
}

namespace detail {
namespace {
std::mutex open_mutex;
std::vector<const int*> open_locations;  // oldest first
}  // namespace

void location_opened(const int& location) {
  std::lock_guard lock(open_mutex);
  // Stores the address, not the value: the int must stay alive and in place until location_closed.
  open_locations.push_back(&location);
}

void location_closed(const int& location) {
  // Machines may close in any order, and in another thread than they opened.
  std::lock_guard lock(open_mutex);
  std::erase(open_locations, &location);
}

int active_location() {
  std::lock_guard lock(open_mutex);
  // With A and B opened in that order, closing A leaves B active and closing B leaves A. With none
  // open the location is 0.
  return open_locations.empty() ? 0 : *open_locations.back();
}
}  // namespace detail

Failure::Failure(int code, const std::string& detail) : Failure(code, detail::active_location(), detail) {}

Failure::Failure(int code, int location, const std::string& detail)
    : std::runtime_error(std::string(error_message(code)) + (detail.empty() ? "" : " (" + detail + ")")),
      code_(code),
      location_(location) {}

// Several host errors share a code: a full disk, a quota and a file size limit all become
// disk_full.
int error_from_errno(int host_errno) {
  switch (host_errno) {
    case ENOENT: return error::file_not_found;
    case ENOTDIR: return error::path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return error::permission_denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return error::disk_full;
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case ELOOP: return error::bad_file_name;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EAGAIN: return error::disk_not_ready;
    default: return error::device_io_error;
  }
}

}  // namespace console
