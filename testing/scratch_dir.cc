// SPDX-License-Identifier: MIT
#include "scratch_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

ScratchDir::ScratchDir(std::string_view prefix, const fs::path& base) {
  // Named at random, so that tests running in parallel cannot meet; a name
  // already taken is tried again, any other failure throws.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = base / (std::string(prefix) + "-" + std::to_string(random()));
    if (fs::create_directory(path_)) return;
  }
  throw fs::filesystem_error("no free scratch directory name", base,
                             std::make_error_code(std::errc::file_exists));
}

ScratchDir::~ScratchDir() {
#ifdef _WIN32
  // Names as they stand: one that ends in a space or a dot, or that Win32
  // reads as a device (aux.txt), is otherwise out of reach.
  const fs::path path = VerbatimPath(path_);
#else
  const fs::path& path = path_;
#endif
  // Entries without write permission cannot be removed everywhere (nor
  // directories emptied): give it back first.
  std::error_code ignored;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, ignored))
    if (!entry.is_symlink(ignored))
      fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::owner_exec,
                      fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

fs::path EntryPath(const fs::path& dir, std::string_view name) {
#ifdef _WIN32
  return dir / std::u8string(name.begin(), name.end());
#else
  return dir / name;
#endif
}

std::string EntryName(const fs::path& path) {
#ifdef _WIN32
  const std::u8string name = path.filename().u8string();
  return {name.begin(), name.end()};
#else
  return path.filename().string();
#endif
}

std::string FileContents(const fs::path& path) {
#ifdef _WIN32
  // As the path stands: Win32 would drop a trailing space or dot of the
  // name, and stop at MAX_PATH characters, but not after \\?\.
  std::ifstream in(VerbatimPath(path), std::ios::binary);
#else
  std::ifstream in(path, std::ios::binary);
#endif
  return {std::istreambuf_iterator<char>(in), {}};
}

#ifdef _WIN32
fs::path VerbatimPath(const fs::path& path) {
  // The name is joined to its absolute folder, not made absolute itself:
  // that would drop its trailing spaces and dots.
  fs::path whole = fs::absolute(path.parent_path()) / path.filename();
  return L"\\\\?\\" + whole.make_preferred().wstring();
}
#endif
