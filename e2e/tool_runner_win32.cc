// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "console.h"
#include "tool_runner.h"
#include "windows_text.h"

namespace {

// An inheritable handle that writes to `path`, for a child's stream.
HANDLE OpenForChild(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return CreateFileA(path.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// `argument` quoted for a command line, the way the C runtime splits one:
// in double quotes, with backslashes doubled where a quote follows them.
std::string Quoted(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

// `text` with each "\r\n" that a program's text-mode output writes read
// back as "\n", so that the tests compare lines alike on both platforms.
std::string WithUnixLineEnds(std::string text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lines.push_back(text[i]);
  return lines;
}

}  // namespace

std::filesystem::path TestsFolder() {
  const OwnFolderResult own = OwnFolder();
  EXPECT_TRUE(own) << "the tests' own folder is not known: " << SystemErrorText(own.error);
  return own.folder;
}

std::filesystem::path BuiltProgram(const char* name) { return TestsFolder() / name; }

// Only captured streams are run here: asked for more, it runs nothing and
// reports no exit status. The output goes to
// files, not pipes, so that no reader waits for an end of file that a
// lingering Wine service could hold back.
ToolRun RunTool(const std::filesystem::path& dir, const RunOptions& options) {
  if (options.streams != Streams::kCaptured || options.remove_dir || options.as_nobody ||
      !options.wrapper.empty())
    return {};
  const std::filesystem::path out = dir.string() + ".out";
  const std::filesystem::path err = dir.string() + ".err";
  const std::filesystem::path in = dir.string() + ".in";
  HANDLE input = INVALID_HANDLE_VALUE, answer = INVALID_HANDLE_VALUE;
  if (options.while_asked) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    if (!CreatePipe(&input, &answer, &inheritable, 0)) return {};
    SetHandleInformation(answer, HANDLE_FLAG_INHERIT, 0);  // the child's end only
  } else if (!options.input.empty()) {
    std::ofstream(in, std::ios::binary) << options.input;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    input = CreateFileA(in.string().c_str(), GENERIC_READ, FILE_SHARE_READ, &inheritable,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = OpenForChild(out);
  startup.hStdError = OpenForChild(err);
  std::string command =
      (!options.program.empty()
           ? options.program
           : BuiltProgram(options.preview ? "nametidy-preview.exe" : "nametidy.exe"))
          .string();
  command.insert(command.begin(), '"');
  command.push_back('"');
  for (const std::string& argument : options.arguments)
    command.append(" ").append(Quoted(argument));
  PROCESS_INFORMATION process{};
  ToolRun run;
  // Why no exit status could be had, for the failing test to show.
  std::string failure;
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     dir.string().c_str(), &startup, &process)) {
    if (answer != INVALID_HANDLE_VALUE) {
      // Until the question is asked (or the program ends without it).
      for (int tries = 0; tries < 600; ++tries) {
        if (FileContents(out).find(options.question) != std::string::npos) break;
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
      }
      options.while_asked();
      DWORD wrote = 0;
      WriteFile(answer, options.input.data(), static_cast<DWORD>(options.input.size()), &wrote,
                nullptr);
      CloseHandle(answer);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    if (GetExitCodeProcess(process.hProcess, &status))
      run.exit_status = static_cast<int>(status);
    else
      failure = "GetExitCodeProcess failed with error " + std::to_string(GetLastError());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    failure = "CreateProcess failed with error " + std::to_string(GetLastError());
  }
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  // A Wine service that the program started (the desktop, for a broadcast
  // message) inherits its streams and may hold them open: such a file is
  // left for the system's temporary folder, not an error.
  std::error_code ignored;
  std::filesystem::remove(in, ignored);
  run.out = WithUnixLineEnds(FileContents(out));
  run.err = WithUnixLineEnds(FileContents(err));
  if (!failure.empty()) run.err += "RunTool: " + failure + " for " + command + "\n";
  std::filesystem::remove(out, ignored);
  std::filesystem::remove(err, ignored);
  return run;
}
