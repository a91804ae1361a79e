// SPDX-License-Identifier: MIT
// For the tests of nametidy-here: writes a record that no pass wrote, so
// that a test can plant one in a state folder.
//   record_craft OUT [--folder DIR] [--path P] [--version N] [--unit U]
//                [--listed N] [--unstable] [--time T] [--file-system F]
//                [--folder-device D --folder-inode I] < ENTRIES
// The 'H' entry comes first, from the options: the identity of DIR (looked
// up as nametidy-here looks up the folder it tidies), its file system's
// f_fsid, its real path, and as listed the number of entries DIR holds;
// each option puts its own value in instead. --folder-device and
// --folder-inode give a folder of those numbers, without a birth time.
// Version 1 has no file system in its 'H' entry; another version or unit
// is only written into the preamble.
// Then one entry a line, its fields tab-separated:
//   I old new    an intent
//   D name       its outcome: the identity of the entry `name` of DIR, as
//                the undo looks it up (a name holding a NUL ends there)
//   F errno      its failure
//   E [renames]  the end (renames: the count of D entries by default)
//   B            an undo begins
//   U index      an undo restored rename `index`
// In a name, \xHH is the byte HH, \t a tab, \n a newline and \\ a
// backslash, so that a name can hold any byte, NUL too.
// Prints each entry written as its kind, a tab and its offset, one a line.
// Exit status 0, or 2 with the reason on standard error.
#include <dirent.h>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "entry_identity.h"
#include "record.h"

namespace {

[[noreturn]] void Quit(const std::string& why) {
  std::fprintf(stderr, "record_craft: %s\n", why.c_str());
  std::exit(2);
}

std::uint64_t Number(std::string_view text) {
  const std::string digits(text);
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(digits.c_str(), &end, 0);
  if (digits.empty() || *end != '\0' || errno != 0) Quit("not a number: " + digits);
  return value;
}

// `text` with its escapes turned into the bytes they stand for.
std::string Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes.push_back(text[i]);
      continue;
    }
    if (++i == text.size()) Quit("a backslash ends " + std::string(text));
    switch (text[i]) {
      case '\\': bytes.push_back('\\'); break;
      case 't': bytes.push_back('\t'); break;
      case 'n': bytes.push_back('\n'); break;
      case 'x':
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
          Quit("\\x takes two hex digits: " + std::string(text));
        bytes.push_back(static_cast<char>(Number("0x" + std::string(text.substr(i + 1, 2)))));
        i += 2;
        break;
      default: Quit("unknown escape in " + std::string(text));
    }
  }
  return bytes;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
    if (tab == std::string::npos) return fields;
    from = tab + 1;
  }
}

std::size_t EntriesOf(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) Quit("cannot list " + folder + ": " + std::strerror(errno));
  std::size_t count = 0;
  while (const dirent* entry = readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  closedir(dir);
  return count;
}

// f_fsid as nametidy-here records it: its two halves, the first low.
std::uint64_t FileSystemOf(const std::string& folder) {
  struct statfs found;
  if (statfs(folder.c_str(), &found) != 0) Quit("cannot look up " + folder);
  std::uint32_t halves[2];
  static_assert(sizeof halves == sizeof found.f_fsid);
  std::memcpy(halves, &found.f_fsid, sizeof halves);
  return halves[0] | static_cast<std::uint64_t>(halves[1]) << 32;
}

// The entry `entry` without the `count` bytes at `at`, its length and CRC
// made anew.
std::string WithoutBytes(std::string_view entry, std::size_t at, std::size_t count) {
  std::string made(entry.substr(0, at));
  made.append(entry.substr(at + count, entry.size() - 4 - at - count));
  const std::size_t body = made.size() - 3;
  made[0] = static_cast<char>(body & 0xFF);
  made[1] = static_cast<char>(body >> 8);
  const std::uint32_t crc = Crc32(std::string_view(made).substr(2));
  for (int i = 0; i < 4; ++i) made.push_back(static_cast<char>(crc >> (8 * i)));
  return made;
}

// The 'H' entry `entry` (as EntryBuffer::Begin writes it, for a path of
// `path_size` bytes) as version 1 writes it: without the file system and
// the generation's flag (none is written here) before the path.
std::string WithoutFileSystem(std::string_view entry, std::size_t path_size) {
  return WithoutBytes(entry, entry.size() - 4 - 2 - path_size - 9, 9);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Quit("usage: record_craft OUT [options] < ENTRIES");
  std::string out = argv[1];
  if (!out.starts_with('/')) {  // it is written once DIR is entered
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) Quit("cannot find the working directory");
    out = std::string(here) + "/" + out;
  }
  std::string folder, path;
  bool path_given = false, listed_given = false, file_system_given = false, stable = true;
  std::uint64_t version = kRecordVersion, unit = 1, listed = 0, file_system = 0;
  std::int64_t time = static_cast<std::int64_t>(std::time(nullptr));
  bool device_given = false, inode_given = false;
  std::uint64_t device = 0, inode = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--unstable") {
      stable = false;
      continue;
    }
    if (i + 1 == argc) Quit("no value for " + std::string(option));
    const std::string value = argv[++i];
    if (option == "--folder")
      folder = value;
    else if (option == "--path")
      path = Unescape(value), path_given = true;
    else if (option == "--version")
      version = Number(value);
    else if (option == "--unit")
      unit = Number(value);
    else if (option == "--listed")
      listed = Number(value), listed_given = true;
    else if (option == "--time")
      time = static_cast<std::int64_t>(Number(value));
    else if (option == "--file-system")
      file_system = Number(value), file_system_given = true;
    else if (option == "--folder-device")
      device = Number(value), device_given = true;
    else if (option == "--folder-inode")
      inode = Number(value), inode_given = true;
    else
      Quit("unknown option " + std::string(option));
  }
  if (version > 0xFFFF || unit > 0xFFFF) Quit("a version and a unit are 16 bits");
  if (device_given != inode_given) Quit("give both --folder-device and --folder-inode");

  EntryIdentity identity;
  if (!folder.empty()) {
    char real[PATH_MAX];
    if (realpath(folder.c_str(), real) == nullptr) Quit("cannot find " + folder);
    identity = IdentifyPath(real);
    if (!identity.known) Quit("cannot look up " + folder);
    if (!path_given) path = real;
    if (!listed_given) listed = EntriesOf(real);
    if (!file_system_given) file_system = FileSystemOf(real);
    if (chdir(real) != 0) Quit("cannot enter " + folder);
  } else if (!device_given || !path_given) {
    Quit("give --folder, or --folder-device, --folder-inode and --path");
  }
  if (device_given) {
    identity = EntryIdentity{};
    identity.known = true;
    identity.kind = EntryKind::kDirectory;
    identity.device = device;
    identity.serial = inode;
  }

  std::string record = RecordPreamble(static_cast<std::uint16_t>(unit));
  record[8] = static_cast<char>(version & 0xFF);
  record[9] = static_cast<char>(version >> 8);
  EntryBuffer buffer;
  buffer.Begin(time, listed, stable, identity, FolderMarks{.file_system = file_system}, path);
  if (buffer.cut()) Quit("the path is too long for an entry");
  std::printf("H\t%zu\n", record.size());
  // Versions 1 and 2 have no run at the end of the 'H' entry.
  const std::string head = version < 3
                               ? WithoutBytes(buffer.bytes(), buffer.bytes().size() - 4 - 8, 8)
                               : std::string(buffer.bytes());
  record += version == 1 ? WithoutFileSystem(head, path.size()) : head;

  std::uint64_t made = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::vector<std::string> fields = Fields(line);
    const std::string& kind = fields[0];
    const auto want = [&](std::size_t count) {
      if (fields.size() != count + 1)
        Quit("a line of " + kind + " takes " + std::to_string(count) + " fields: " + line);
    };
    buffer.Clear();
    if (kind == "I") {
      want(2);
      buffer.Intent(Unescape(fields[1]), Unescape(fields[2]));
    } else if (kind == "D") {
      want(1);
      const EntryIdentity entry = IdentifyPath(Unescape(fields[1]).c_str());
      if (!entry.known) Quit("cannot look up " + fields[1]);
      buffer.Done(entry);
      ++made;
    } else if (kind == "F") {
      want(1);
      buffer.Failed(static_cast<std::int32_t>(Number(fields[1])));
    } else if (kind == "E") {
      if (fields.size() > 2) want(1);
      buffer.End(time, fields.size() == 2 ? Number(fields[1]) : made, 0, 0);
    } else if (kind == "B") {
      want(0);
      buffer.UndoBegins(time);
    } else if (kind == "U") {
      want(1);
      buffer.Restored(static_cast<std::uint32_t>(Number(fields[1])));
    } else {
      Quit("unknown entry: " + line);
    }
    if (buffer.cut()) Quit("too long for an entry: " + line);
    std::printf("%s\t%zu\n", kind.c_str(), record.size());
    // Version 1 ended a pass with its renames made alone.
    record += version == 1 && kind == "E"
                  ? WithoutBytes(buffer.bytes(), buffer.bytes().size() - 4 - 16, 16)
                  : std::string(buffer.bytes());
  }

  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) Quit("cannot make " + out + ": " + std::strerror(errno));
  std::string_view rest = record;
  while (!rest.empty()) {
    const ssize_t wrote = write(fd, rest.data(), rest.size());
    if (wrote <= 0) Quit("cannot write " + out + ": " + std::strerror(errno));
    rest.remove_prefix(static_cast<std::size_t>(wrote));
  }
  if (close(fd) != 0) Quit("cannot write " + out + ": " + std::strerror(errno));
  return 0;
}
