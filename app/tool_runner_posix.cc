#include "tool_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Points descriptor `fd` at `path`, opened for writing.
void Redirect(int fd, const char* path) {
  const int opened = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (opened < 0) _exit(126);
  dup2(opened, fd);
  close(opened);
}

}  // namespace

ToolRun RunTool(const std::filesystem::path& dir, Streams streams,
                const std::string& argument, bool remove_dir) {
  // Output goes to files beside the directory, never into it.
  const std::filesystem::path out = dir.string() + ".out";
  const std::filesystem::path err = dir.string() + ".err";
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (remove_dir && rmdir(dir.c_str()) != 0) _exit(126);
    switch (streams) {
      case Streams::kCaptured:
        Redirect(STDOUT_FILENO, out.c_str());
        Redirect(STDERR_FILENO, err.c_str());
        break;
      case Streams::kClosed:
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
        break;
      case Streams::kFull:
        Redirect(STDOUT_FILENO, "/dev/full");
        Redirect(STDERR_FILENO, "/dev/full");
        break;
    }
    const char* argv[] = {NAMETIDY_PATH, argument.empty() ? nullptr : argument.c_str(),
                          nullptr};
    execv(NAMETIDY_PATH, const_cast<char* const*>(argv));
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.exit_status = WEXITSTATUS(status);
  if (streams == Streams::kCaptured) {
    run.out = ReadFile(out);
    run.err = ReadFile(err);
  }
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}
