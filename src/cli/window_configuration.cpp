#include "cli/window_configuration.h"

#include "config/configuration.h"

namespace itemsmith {

Utf8Text WindowConfigurationPath(const RunPaths& paths) {
  // The file name is ASCII: the same bytes in UTF-8 and in the code page.
  return ConfigurationPath(ToolFolderPath(paths));
}

}  // namespace itemsmith
