#include <fontconfig/fontconfig.h>

#include "ui/font_configuration_preload.h"

namespace itemsmith {

// FcInit makes the configuration current for the whole process; Qt's own FcInit then
// finds it and returns at once.
FontConfigurationPreload::FontConfigurationPreload() : reader_([] { FcInit(); }) {}

void FontConfigurationPreload::Wait() {
  if (reader_.joinable()) reader_.join();
}

}  // namespace itemsmith
