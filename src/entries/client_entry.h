#pragma once

// The client's Lua item-information record for one item.

#include <string>

#include "model/form_values.h"

namespace itemsmith {

struct JobTexts {
  std::string serverBlock;  // "\r\n    Jobs:" and one line per job, or empty
  std::string labelList;    // description labels joined by "|", or empty
};

JobTexts BuildJobs(const FormValues& values);

// The record names its two display-name fields as `values.settings.clientKeys` says
// (ClientNameFieldsFor): resolve a `kFollowFile` against the target first
// (ResolveClientKeySpelling); left unresolved, it writes the form's spelling.
CodePageText BuildClientEntry(const FormValues& values);

// The same record appended to `out`, for batches that reuse one buffer. `jobs` is
// BuildJobs(values), computed once for both entries of an item.
void AppendClientEntry(const FormValues& values, const JobTexts& jobs, std::string& out);
void AppendClientEntry(const FormValues& values, std::string& out);

}  // namespace itemsmith
