/*
 * Builds one item's client and server entries from the form values once, each paired with the
 * target path it is written to.
 */
#include "entries/append_entries.h"

#include "entries/client_entry.h"
#include "entries/server_entry.h"

namespace itemsmith {

BuiltEntries BuildEntries(const FormValues& values) {
  BuiltEntries built;
  built.clientPath = values.clientFilePath;
  built.clientEntry = BuildClientEntry(values);
  built.serverPath = values.serverFilePath;
  built.serverEntry = BuildServerEntry(values);
  return built;
}

}  // namespace itemsmith
