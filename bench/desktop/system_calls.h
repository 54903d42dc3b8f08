// Counting the system calls of a piece of work: it runs in a traced copy of
// this process (fork keeps the desktop joined and whatever this process knows
// of it), after one untraced run, so that what is counted is a lookup in a
// process that has looked before.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace bench_desktop {

// The system calls of one `work()`, averaged over `repeats`; -1 when tracing
// is not allowed here.
inline double countSystemCalls(const std::function<void()>& work, int repeats) {
  pid_t child = fork();
  if (child == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(1);
    work();
    raise(SIGSTOP);
    for (int i = 0; i < repeats; ++i) work();
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  long stops = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, nullptr) != 0) break;
    if (waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (WIFSTOPPED(status) && WSTOPSIG(status) == (SIGTRAP | 0x80)) ++stops;
  }
  // Each call stops on its way in and out; the final exit only on its way in.
  return static_cast<double>((stops + 1) / 2 - 1) / repeats;
}

}  // namespace bench_desktop
