#include "entries/append_entries.h"

#include "entries/client_entry.h"
#include "entries/server_entry.h"

namespace itemsmith {

BuiltEntries BuildEntries(const FormValues& values) {
  return {values.clientFilePath, BuildClientEntry(values), values.serverFilePath,
          BuildServerEntry(values)};
}

}  // namespace itemsmith
