// SPDX-License-Identifier: MIT
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pager.h"

extern char** environ;

const bool kPages = true;

namespace {

// The pager's words: $PAGER's, split at spaces and tabs, or
// /usr/bin/pager; none where PAGER is set empty or no pager is there.
std::vector<std::string> PagerWords() {
  const char* pager = std::getenv("PAGER");
  if (pager == nullptr) {
    if (access("/usr/bin/pager", X_OK) != 0) return {};
    pager = "/usr/bin/pager";
  }
  std::vector<std::string> words;
  std::string word;
  for (const char* c = pager;; ++c) {
    if (*c == '\0' || *c == ' ' || *c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*c == '\0') break;
    } else {
      word.push_back(*c);
    }
  }
  return words;
}

// SIGPIPE, SIGINT and SIGQUIT ignored while it lives: a pager quit early
// closes its end, and takes the keys the user types itself.
class SignalsIgnored {
 public:
  SignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &ignore, &before_[i]);
  }
  ~SignalsIgnored() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &before_[i], nullptr);
  }
  SignalsIgnored(const SignalsIgnored&) = delete;
  SignalsIgnored& operator=(const SignalsIgnored&) = delete;

 private:
  static constexpr int kSignals[3] = {SIGPIPE, SIGINT, SIGQUIT};
  struct sigaction before_[3];
};

}  // namespace

bool PageText(std::string_view text) {
  const std::vector<std::string> words = PagerWords();
  if (words.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  setenv("LESS", "FRX", 0);  // where LESS is unset
  int ends[2];
  if (pipe(ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  // The pager starts with the signals' default actions, not the ones this
  // program ignores while it pages: Ctrl+C and a closed pipe act on it, and
  // on what it starts, as anywhere else.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGPIPE, SIGINT, SIGQUIT}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::fflush(stdout);
  const SignalsIgnored ignored;
  pid_t pager = 0;
  const int spawned = posix_spawnp(&pager, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  if (spawned != 0) {
    close(ends[1]);
    return false;
  }
  // Written whole, or until the pager closes its end (quit early).
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t written = write(ends[1], text.data() + at, text.size() - at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    at += static_cast<std::size_t>(written);
  }
  close(ends[1]);
  int status = 0;
  while (waitpid(pager, &status, 0) < 0 && errno == EINTR) {
  }
  // A pager that could not run its program (exit 127 from a spawn's child)
  // showed nothing.
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}
