// What posix_file.h declares that needs no call of its own to the system: built on
// OpenRegularFile and ReadAll, which each system's file implements.

#include <string>
#include <system_error>

#include "platform/posix_file.h"

namespace itemsmith {

RegularFile ReadRegularFile(const Utf8Text& path, std::string& content) {
  content.clear();
  RegularFile file = OpenRegularFile(path);
  if (file.failedAt != FileStep::kNone) return file;
  if (const std::error_code error = ReadAll(file.fd.get(), content)) {
    content.clear();
    file.error = error;
    file.failedAt = FileStep::kRead;
  }
  file.fd.Reset();
  return file;
}

}  // namespace itemsmith
