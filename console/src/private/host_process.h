#pragma once
// What the console asks of the process it runs in, in one place: its id
// (in the names of files written aside), whether another process lives,
// memory to share with the programs it starts, and ending with its parent.
// Natively these are the system's calls (host_process.cpp). The page is one
// process that starts none (display/web/page_platform.cpp, with the page's
// sleeping and waking of futex.h).
#include <sys/types.h>

namespace console::host {

pid_t process_id();
// Whether a process of that id still runs (one of another user counts).
bool process_alive(pid_t pid);
// A new memory file that can be sealed (memfd_create), or -1 with errno.
int memory_file(const char* name);
// The kernel ends this process when its parent goes.
void end_with_parent();

}  // namespace console::host
