/* Runs a program and tells its peak resident memory (bench/soak_memory.py):
 *   talvo-peak-rss PROGRAM [ARGS...]
 * prints "peak_rss_kib N" on standard error once PROGRAM has ended, N the high-water mark of its
 * resident set as the system counted it (ru_maxrss), and exits with PROGRAM's exit code (128 and
 * the signal's number when a signal ended it). The count starts from what this small program held
 * when it started PROGRAM, about a megabyte, so that a measure taken through it is not the
 * measurer's: a big process that starts the program holds its own pages in the count. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: talvo-peak-rss PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return 2;
  fprintf(stderr, "peak_rss_kib %ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
