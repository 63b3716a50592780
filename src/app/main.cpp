#include <QApplication>
#include <cstdio>
#include <string_view>

#include "platform/code_page.h"
#include "platform/install_mode.h"
#include "ui/tool.h"

namespace {

constexpr const char* kUsage =
    "Usage: itemsmith [--help | --version] [Qt options]\n"
    "\n"
    "Opens the item window: from one item form it appends a server entry to item_db.yml\n"
    "and a client record to itemInfo_Sak.lub, and saves the form in qv_configure.ini.\n"
    "\n"
    "Run from its build folder or unpacked, the tool keeps these files next to the\n"
    "program; installed, in $XDG_DATA_HOME/itemsmith (else ~/.local/share/itemsmith).\n"
    "\n"
    "  -h, --help     print this text and exit\n"
    "      --version  print the version and exit\n";

}  // namespace

int main(int argc, char* argv[]) {
  // Answered before any window exists, so they work without a display.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--version") {
      std::fputs("itemsmith " ITEMSMITH_VERSION "\n", stdout);
      return 0;
    }
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }

  QApplication app(argc, argv);
  const itemsmith::ToolFolder folder =
      itemsmith::EnterToolFolder(itemsmith::CurrentRunPaths(ITEMSMITH_INSTALLED_BIN_FOLDER));
  if (!folder.problem.ok()) {
    std::fprintf(stderr, "itemsmith: %s\n",
                 itemsmith::CodePageToUtf8(folder.problem.message()).c_str());
  }
  itemsmith::Tool tool(folder.folder);
  tool.Start();
  const int code = app.exec();
  tool.Shutdown();  // queued inserts are written before the process ends
  return code;
}
