/*
 * Returns the source folder fixed when the program is built by ITEMSMITH_SOURCE_FOLDER.
 */
#include "support/source_folder.h"

namespace itemsmith {

std::filesystem::path SourceFolder() { return ITEMSMITH_SOURCE_FOLDER; }

}  // namespace itemsmith
