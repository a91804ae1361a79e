// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <gtest/gtest.h>

#include "cli.h"

namespace {

using Mode = Request::Mode;

TEST(CommandLineTest, TakesEachRequest) {
  struct Row {
    std::vector<std::string> argv;  // after the program's name
    Mode mode;
    bool yes, all;
    const char* folder;  // null: none given
    bool recursive = false, quiet = false;
  };
  const Row rows[] = {
      {{}, Mode::kTidy, false, false, nullptr},
      {{"-y", "dir"}, Mode::kTidy, true, false, "dir"},
      {{"--yes", "--undo"}, Mode::kUndo, true, false, nullptr},
      {{"--preview", "dir"}, Mode::kPreview, false, false, "dir"},
      {{"--history", "--all"}, Mode::kHistory, false, true, nullptr},
      {{"--forget", "--yes", "dir"}, Mode::kForget, true, false, "dir"},
      {{"--help"}, Mode::kHelp, false, false, nullptr},
      {{"--version"}, Mode::kVersion, false, false, nullptr},
      {{"--", "--undo"}, Mode::kTidy, false, false, "--undo"},
      {{"-"}, Mode::kTidy, false, false, "-"},
      {{"-r", "dir"}, Mode::kTidy, false, false, "dir", true},
      {{"--undo", "--recursive", "-y"}, Mode::kUndo, true, false, nullptr, true},
      {{"--history", "-r"}, Mode::kHistory, false, false, nullptr, true},
      {{"--preview", "-r", "dir"}, Mode::kPreview, false, false, "dir", true},
      {{"--preview", "--wait", "--", "-dir"}, Mode::kPreview, false, false, "-dir"},
      {{"-q", "dir"}, Mode::kTidy, false, false, "dir", false, true},
      {{"--preview", "--quiet", "-r"}, Mode::kPreview, false, false, nullptr, true, true},
  };
  for (const Row& row : rows) {
    std::vector<std::string> argv = {"nametidy-here"};
    argv.insert(argv.end(), row.argv.begin(), row.argv.end());
    const Request request = ParseArguments(argv);
    const std::string what = ::testing::PrintToString(row.argv);
    EXPECT_EQ(request.mode, row.mode) << what;
    EXPECT_EQ(request.yes, row.yes) << what;
    EXPECT_EQ(request.all, row.all) << what;
    EXPECT_EQ(request.recursive, row.recursive) << what;
    EXPECT_EQ(request.quiet, row.quiet) << what;
    EXPECT_EQ(request.folder ? *request.folder : "(none)", row.folder ? row.folder : "(none)")
        << what;
  }
}

TEST(CommandLineTest, RefusesWhatItCannotTake) {
  struct Row {
    std::vector<std::string> argv;
    const char* message;
  };
  const Row rows[] = {
      {{"--undo", "--history"}, "give one of --preview, --undo, --history, --forget (try --help)"},
      {{"--help", "--version"}, "give one of --preview, --undo, --history, --forget (try --help)"},
      {{"--bogus"}, "unknown option --bogus (try --help)"},
      {{"a", "b"}, "one folder at a time: b (try --help)"},
      {{"--all"}, "--all goes with --history, and no folder (try --help)"},
      {{"--history", "--all", "dir"}, "--all goes with --history, and no folder (try --help)"},
      {{"--history", "--all", "-r"},
       "--recursive goes with a tidy, --preview, --undo or --history of one folder (try --help)"},
      {{"--forget", "-r"},
       "--recursive goes with a tidy, --preview, --undo or --history of one folder (try --help)"},
      {{"--undo", "-q"}, "--quiet goes with a tidy or --preview (try --help)"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> argv = {"nametidy-here"};
    argv.insert(argv.end(), row.argv.begin(), row.argv.end());
    std::string message;
    try {
      ParseArguments(argv);
    } catch (const Failure& failure) {
      message = failure.message;
    }
    EXPECT_EQ(message, row.message) << ::testing::PrintToString(row.argv);
  }
}

TEST(CommandLineTest, WaitsWhereAsked) {
  struct Row {
    std::vector<std::string> argv;
    bool wait;
  };
  const Row rows[] = {
      {{}, false},
      {{"--wait"}, true},
      {{"--undo", "--wait", "dir"}, true},
      {{"--bogus", "--wait"}, true},  // a command line it refuses waits too
      {{"--", "--wait"}, false},      // a folder of that name
      {{"--waiting"}, false},
  };
  for (const Row& row : rows) {
    std::vector<std::string> argv = {"nametidy-here"};
    argv.insert(argv.end(), row.argv.begin(), row.argv.end());
    EXPECT_EQ(AsksToWait(argv), row.wait) << ::testing::PrintToString(row.argv);
  }
}

}  // namespace
