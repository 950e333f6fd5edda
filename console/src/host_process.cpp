/*
 * Thin wrappers over the Linux process calls that the shared machine memory relies on.
 */
#include "private/host_process.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

namespace console::host {

pid_t process_id() { return ::getpid(); }

// Signal 0 delivers nothing and only probes; EPERM still proves that the process exists.
bool process_alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

int memory_file(const char* name) { return ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING); }

void end_with_parent() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

}  // namespace console::host
