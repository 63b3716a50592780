// The tool started as the program starts it, in the program folder given as the first
// argument, reporting when its window's first paint is complete.

#include "platform/program_folder.h"
#include "startup_probe.h"
#include "ui/font_configuration_preload.h"
#include "ui/main_window.h"
#include "ui/tool.h"

int main(int argc, char* argv[]) {
  itemsmith::FontConfigurationPreload fonts;  // as the program does
  FirstPaintProbe app(argc, argv);
  fonts.Wait();
  const std::string folder = argc > 1 ? argv[1] : itemsmith::ProgramFolder();
  itemsmith::EnterFolder(folder);
  // Journals are looked for in the probe's folder: the start does the same work as with
  // an empty state folder, and the probe never touches the user's.
  itemsmith::Tool tool(folder, folder);
  app.Watch(tool.window());
  tool.Start();
  const int code = app.exec();
  tool.Shutdown();
  return code;
}
