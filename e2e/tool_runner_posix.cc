// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

// Points descriptor `fd` at `path`, opened for writing.
void Redirect(int fd, const char* path) {
  // Called only in the forked child, so a failed open ends that child with status 126 and leaves
  // the test process running.
  const int opened = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (opened < 0) _exit(126);
  dup2(opened, fd);
  close(opened);
}

}  // namespace

ToolRun RunTool(const std::filesystem::path& dir, const RunOptions& options) {
  // Output goes to files beside the directory, never into it.
  const std::filesystem::path out = dir.string() + ".out";
  // Both names are fixed before the fork, so parent and child agree on them. As siblings of the
  // directory, for example `/tmp/t.err` for `/tmp/t`, they stay usable when `remove_dir` deletes
  // it.
  const std::filesystem::path err = dir.string() + ".err";
  std::string program = !options.program.empty() ? options.program.string()
                        : options.preview        ? PREVIEW_PATH
                                                 : NAMETIDY_PATH;
  // The user nobody may not reach the build tree (a clone under a folder of
  // mode 0700, say): it runs a copy of the program from a directory that
  // every user can reach.
  std::optional<ScratchDir> reachable;
  if (options.as_nobody) {
    namespace fs = std::filesystem;
    constexpr fs::perms kEveryoneMayRun = fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec;
    // The optional is declared outside this block so that the copy's directory object lives until
    // the child has been waited for.
    reachable.emplace("nametidy-bin", "/tmp");
    fs::permissions(reachable->path(), kEveryoneMayRun);
    const fs::path copy = reachable->path() / fs::path(program).filename();
    fs::copy_file(program, copy);
    fs::permissions(copy, kEveryoneMayRun);
    program = copy.string();
  }
  // These pointers borrow from `options` and `program`, so neither may change before the exec.
  // With the wrapper `strace -o F` the list reads strace, -o, F, program, arguments, null.
  std::vector<const char*> argv;
  for (const std::string& word : options.wrapper) argv.push_back(word.c_str());
  argv.push_back(program.c_str());
  for (const std::string& argument : options.arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // From here a relative path would resolve inside the new directory, so `dir` has to be
    // absolute for the rmdir and the output files below.
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (options.remove_dir && rmdir(dir.c_str()) != 0) _exit(126);
    switch (options.streams) {
      case Streams::kCaptured:
        Redirect(STDOUT_FILENO, out.c_str());
        Redirect(STDERR_FILENO, err.c_str());
        break;
      case Streams::kAllClosed: close(STDIN_FILENO); [[fallthrough]];
      case Streams::kClosed:
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
        break;
      case Streams::kFull:
        Redirect(STDOUT_FILENO, "/dev/full");
        Redirect(STDERR_FILENO, "/dev/full");
        break;
      case Streams::kOutputFull:
        Redirect(STDOUT_FILENO, "/dev/full");
        Redirect(STDERR_FILENO, err.c_str());
        break;
    }
    // The user changes only after the streams are open, since nobody may lack the right to create
    // files beside the directory. The group goes first: once the user ID is dropped, the process
    // may no longer change its group.
    if (options.as_nobody) {
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
        _exit(126);
    }
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    // Reached only if the exec fails. `_exit` skips the exit handlers and the buffered output that
    // the child inherited from the test process.
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  // A failed fork or a death by signal leaves -1, while a setup failure in the child shows up as
  // an ordinary exit status of 126 or 127.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.exit_status = WEXITSTATUS(status);
  if (options.streams == Streams::kCaptured) run.out = FileContents(out);
  if (options.streams == Streams::kCaptured || options.streams == Streams::kOutputFull)
    run.err = FileContents(err);
  // Removing a file that does not exist is no error, so this also serves the modes that never
  // created one.
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}
