// SPDX-License-Identifier: MIT
// nametidy-here FOLDER: the preview of FOLDER, a question, and on yes the
// pass there, what it renamed and kept, and a log of the renames. What the
// Explorer verb "Tidy names..." runs; with --preview, only the preview, as
// the verb "Preview name tidying" runs it. Either way its window waits for
// Enter, and a drive root's "E:\" argument is mended. It reads its argument with
// GetCommandLineW and works with the wide calls, so that a folder name
// reaches it whole on any code page; the names of entries are the bytes
// that nametidy-preview and nametidy see.
#include <windows.h>
// After windows.h, which it needs:
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console_output.h"
#include "here.h"
#include "windows_text.h"

namespace fs = std::filesystem;

namespace {

void Say(std::string_view text) { WriteText(stdout, text); }

// A name in UTF-8, to be said: one that does not convert is said to be so.
std::string Shown(const Converted<std::string>& utf8) {
  return utf8 ? utf8.text : "(a name that cannot be shown: " + SystemErrorText(utf8.error) + ")";
}
std::string Shown(std::wstring_view wide) { return Shown(Utf8FromWide(wide)); }

// Runs `program` (beside this one) in `folder`, with standard output into
// `output` if given (else this program's), and returns its exit status, or
// -1 if it could not be started.
int RunIn(const fs::path& folder, const wchar_t* program, const wchar_t* arguments,
          const fs::path& output = {}) {
  const OwnFolderResult own = OwnFolder();
  if (!own) return -1;
  const fs::path path = own.folder / program;
  std::wstring command = L"\"" + path.wstring() + L"\"" + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // This program's own streams, or the file for standard output.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE out = INVALID_HANDLE_VALUE;
  if (!output.empty()) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (out == INVALID_HANDLE_VALUE) return -1;
    startup.hStdOutput = out;
  }
  std::fflush(stdout);
  PROCESS_INFORMATION process{};
  int status = -1;
  if (CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.c_str(), &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  return status;
}

// The local time, as the log writes it.
std::string Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay,
                now.wHour, now.wMinute, now.wSecond);
  return text;
}

// The log of renames, %LOCALAPPDATA%\nametidy\renames.log, with its folder
// made; empty where there is no LOCALAPPDATA.
fs::path LogPath() {
  wchar_t base[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  const fs::path folder = fs::path(std::wstring(base, length)) / L"nametidy";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder / L"renames.log";
}

// The whole program but for waiting at its end.
int TidyHere() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const bool preview_only =
      argv != nullptr && argc == 3 && std::wstring_view(argv[1]) == L"--preview";
  if (argv == nullptr || (argc != 2 && !preview_only)) {
    Say("Usage: nametidy-here [--preview] FOLDER\n"
        "Shows what nametidy would do in FOLDER, asks, and on yes tidies it;\n"
        "with --preview, only shows it.\n");
    return 2;
  }
  const std::u16string mended =
      MendFolderArgument(std::u16string(reinterpret_cast<const char16_t*>(argv[argc - 1])));
  const fs::path folder(std::wstring(mended.begin(), mended.end()));
  LocalFree(argv);
  const Converted<std::string> folder_utf8 = Utf8FromWide(folder.wstring());
  const std::string shown = Shown(folder_utf8);

  // The preview as a user reads it, then its records, which are counted.
  Say("Folder: " + shown + "\n\n");
  if (RunIn(folder, L"nametidy-preview.exe", L"") != 0) {
    Say("\nThe folder cannot be previewed: nothing renamed.\n");
    return 2;
  }
  if (preview_only) return 0;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  wchar_t records_file[MAX_PATH];
  if (!GetTempFileNameW(temp, L"nth", 0, records_file)) return 2;
  const int previewed = RunIn(folder, L"nametidy-preview.exe", L" --null", records_file);
  std::ifstream in(fs::path(records_file), std::ios::binary);
  const std::string records((std::istreambuf_iterator<char>(in)), {});
  in.close();
  DeleteFileW(records_file);
  if (previewed != 0) {
    Say("\nThe folder cannot be previewed: nothing renamed.\n");
    return 2;
  }
  const std::vector<Promise> promised = PromisedRenames(records);
  if (promised.empty()) {
    Say("\nNothing to rename.\n");
    return 0;
  }

  Say("\n" + Question(promised.size()));
  if (!SaysYes(ReadAnswer())) {
    Say("\nNothing renamed.\n");
    return 0;
  }
  if (RunIn(folder, L"nametidy.exe", L"") != 0) {
    Say("\nnametidy could not be run: nothing renamed.\n");
    return 2;
  }

  // What the pass did, entry by entry, and the log of the renames.
  Say("\n");
  const fs::path log_path = LogPath();
  std::ofstream log;  // opened at the first rename
  const std::string time = Now();
  std::size_t renamed = 0, unknown = 0;
  bool unlogged = false;  // a rename whose names could not be written to the log
  for (const Promise& promise : promised) {
    const Converted<std::wstring> old_name = WideFromAnsi(promise.old_name),
                                  new_name = WideFromAnsi(promise.new_name);
    if (!old_name || !new_name) {  // no name to look for: neither renamed nor kept
      ++unknown;
      Say("not known: a name that cannot be read (" +
          SystemErrorText(old_name ? new_name.error : old_name.error) + ")\n");
      continue;
    }
    std::error_code ignored;
    const bool gone = !fs::exists(folder / old_name.text, ignored);
    const Converted<std::string> old_utf8 = Utf8FromWide(old_name.text),
                                 new_utf8 = Utf8FromWide(new_name.text);
    if (!gone) {
      Say("kept: " + Shown(old_utf8) + "\n");
      continue;
    }
    ++renamed;
    Say("renamed: " + Shown(old_utf8) + " -> " + Shown(new_utf8) + "\n");
    if (!folder_utf8 || !old_utf8 || !new_utf8) {
      unlogged = true;
      continue;
    }
    if (!log.is_open() && !log_path.empty()) log.open(log_path, std::ios::binary | std::ios::app);
    if (log.is_open()) log << LogLine(time, folder_utf8.text, old_utf8.text, new_utf8.text);
  }
  log.close();
  Say("\n" + std::to_string(renamed) + " renamed, " +
      std::to_string(promised.size() - renamed - unknown) + " kept" +
      (unknown > 0 ? ", " + std::to_string(unknown) + " not known" : "") + ".\n");
  if (renamed > 0) {
    if (log_path.empty() || log.fail())
      Say("The renames could not be logged.\n");
    else
      Say("The renames are logged in " + Shown(log_path.wstring()) + ", the only way to undo them" +
          (unlogged ? ", but for those whose names cannot be shown" : "") + ".\n");
  }
  return 0;
}

}  // namespace

int main() {
  const int status = TidyHere();
  WaitForEnterToClose();
  return status;
}
