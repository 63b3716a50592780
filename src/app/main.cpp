#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "cli/command_line.h"
#include "platform/command_arguments.h"
#include "platform/install_mode.h"
#include "platform/posix_file.h"
#include "ui/font_configuration_preload.h"
#include "ui/tool.h"

int main(int argc, char* argv[]) {
  // Before anything is written, in the window and on the command line alike: a write
  // over the file size limit then fails with EFBIG and is reported and cut back.
  itemsmith::IgnoreFileSizeSignal();
  itemsmith::UseUtf8Console();
  // Any argument is the command line (subcommands, --help, --version): answered before
  // any window exists, so it works without a display. None opens the window.
  const itemsmith::CommandArguments arguments(argc, argv);
  if (arguments.count() > 1) {
    return itemsmith::RunCommandLine(arguments.count(), arguments.values(),
                                     itemsmith::CurrentRunPaths(ITEMSMITH_INSTALLED_BIN_FOLDER));
  }
#ifndef _WIN32
  // Without a display Qt would abort with advice to reinstall: say what to do instead.
  // Windows always has its desktop.
  if (!itemsmith::WindowCanOpen(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                std::getenv("QT_QPA_PLATFORM"))) {
    std::fputs(itemsmith::kNoDisplayUtf8.data(), stderr);
    return itemsmith::kExitBadUsage;
  }
#endif
  itemsmith::LeaveOwnConsole();
  itemsmith::FontConfigurationPreload fonts;  // read while Qt connects to the display
  QApplication app(argc, argv);
  fonts.Wait();
  const itemsmith::ToolFolder folder =
      itemsmith::EnterToolFolder(itemsmith::CurrentRunPaths(ITEMSMITH_INSTALLED_BIN_FOLDER));
  if (!folder.problem.ok()) {
    std::fprintf(stderr, "itemsmith: %s\n", folder.problem.message().c_str());
  }
  // Journals of writes under way live per user; without a usable state folder they stay
  // next to the configuration, as they did before.
  std::string stateFolder = itemsmith::CurrentUserStateFolder();
  if (stateFolder.empty()) stateFolder = folder.folder;
  itemsmith::Tool tool(folder.folder, std::move(stateFolder));
  tool.Start();
  const int code = app.exec();
  tool.Shutdown();  // queued inserts are written before the process ends
  return code;
}
