#pragma once

// The checks of a server entry's nodes that the batch's fast path runs on the lines it
// reads alone. Internal to validate/.

#include <cstddef>

#include "model/form_values.h"
#include "platform/status.h"
#include "validate/server_entry_yaml.h"

namespace itemsmith {

// The entry's first lines: exactly one item under Body, unique keys, and Id, AegisName
// and Name as the form meant. `item` is the item's mapping.
Status CheckHead(const FormValues& values, const YamlDocument& document, size_t& item);

// The keys whose values the server reads as unsigned numbers of a bound.
Status CheckNumbers(const YamlDocument& document, size_t item);

}  // namespace itemsmith
