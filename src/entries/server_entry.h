#pragma once

// The server's YAML item-database entry for one item.

#include <string>

#include "entries/client_entry.h"
#include "model/form_values.h"

namespace itemsmith {

std::string BuildFlagsBlock(const FormValues& values);
std::string BuildTradeBlock(const FormValues& values);
CodePageText BuildServerEntry(const FormValues& values);

// The same entry appended to `out`, for batches that reuse one buffer. `jobs` is
// BuildJobs(values), computed once for both entries of an item.
void AppendServerEntry(const FormValues& values, const JobTexts& jobs, std::string& out);
void AppendServerEntry(const FormValues& values, std::string& out);

}  // namespace itemsmith
