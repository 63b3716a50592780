#pragma once

// The server's YAML item-database entry for one item.

#include <string>
#include <string_view>

#include "entries/client_entry.h"
#include "extract/regex_object.h"
#include "model/form_values.h"

namespace itemsmith {

// Every bracketed run ("\[.*?\]") of `templateText` replaced by `value`; `value` is a
// replacement text, so its dollar-sign substitutions apply. `regex` runs the pattern
// when the value holds a dollar sign or the template a double-byte character; other
// fills give the same bytes without it.
std::string FillPlaceholder(RegexObject& regex, std::string_view templateText,
                            std::string_view value);

std::string BuildFlagsBlock(const FormValues& values);
std::string BuildTradeBlock(const FormValues& values);
std::string BuildServerEntry(const FormValues& values);

// The same entry appended to `out`, for batches that reuse one buffer. `jobs` is
// BuildJobs(values), computed once for both entries of an item.
void AppendServerEntry(const FormValues& values, const JobTexts& jobs, std::string& out);
void AppendServerEntry(const FormValues& values, std::string& out);

}  // namespace itemsmith
