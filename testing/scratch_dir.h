// SPDX-License-Identifier: MIT
// Scratch directories and file helpers shared by the tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh, empty directory on the real file system, made for one test and
// removed, with everything in it, when the object goes. Creation is checked:
// a directory that cannot be made throws, which fails the test that wanted it.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix = "nametidy-test",
                      const std::filesystem::path& base = std::filesystem::temp_directory_path());
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The path of the entry `name` in `dir`, and the name of the entry at
// `path`, with names held as the programs see them: bytes, which on Windows
// are UTF-8 (the programs' ANSI code page). A plain std::string would pass
// through the C++ library's own narrow conversion there, which is not.
std::filesystem::path EntryPath(const std::filesystem::path& dir, std::string_view name);
std::string EntryName(const std::filesystem::path& path);

// The whole of the file at `path`; empty if it cannot be read.
std::string FileContents(const std::filesystem::path& path);

#ifdef _WIN32
// `path` in the form that Win32 takes as it stands (\\?\ and the absolute
// path): a name may then end in a space or a dot, and be of any length.
std::filesystem::path VerbatimPath(const std::filesystem::path& path);
#endif
