#pragma once

// The program's command-line arguments as the command line reads them: the file system's
// bytes on POSIX, UTF-8 on Windows, where the C runtime's argv is in the ANSI code page
// and loses every character outside it. One implementation per system:
// posix_command_arguments.cpp, windows_command_arguments.cpp.

#include <string>
#include <vector>

namespace itemsmith {

class CommandArguments {
 public:
  // POSIX: argv as it is. Windows: the process's wide command line (GetCommandLineW)
  // split by the system's rules (CommandLineToArgvW) and converted to UTF-8; argc and
  // argv are not read.
  CommandArguments(int argc, const char* const* argv);

  CommandArguments(const CommandArguments&) = delete;  // values() points into texts_
  CommandArguments& operator=(const CommandArguments&) = delete;

  int count() const { return static_cast<int>(texts_.size()); }
  // count() texts, each ending in a zero byte, then a null pointer, as argv.
  const char* const* values() const { return values_.data(); }

 private:
  void PointAtTexts() {
    for (const std::string& text : texts_) values_.push_back(text.c_str());
    values_.push_back(nullptr);
  }

  std::vector<std::string> texts_;
  std::vector<const char*> values_;
};

// Makes standard output and standard error show UTF-8 messages as text: a Windows
// console otherwise reads them in its OEM code page. Nothing to do on POSIX.
void UseUtf8Console();

// The window needs no console. On Windows the program is a console program, so that its
// command line prints where it was typed; started from Explorer or the Start menu it
// gets a console of its own, which this closes. A console shared with the shell that
// started the program stays. Nothing to do on POSIX.
void LeaveOwnConsole();

}  // namespace itemsmith
