#include "ui/font_configuration_preload.h"

namespace itemsmith {

// Windows has no fontconfig: Qt asks the system's font database, which needs no reading
// ahead, so there is no thread to start.
FontConfigurationPreload::FontConfigurationPreload() = default;

void FontConfigurationPreload::Wait() {}

}  // namespace itemsmith
