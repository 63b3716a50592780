#pragma once

// The rows behind CheckServerRules, for code inside validate/ and for the tests that
// make sure every row has a form that triggers it. The tool itself only asks
// CheckServerRules.

#include <span>
#include <string_view>

#include "model/form_values.h"

namespace itemsmith {

// One correction: when it applies to the entry a form gives, what the server changes
// and why, in the tool's language (UTF-8 source text).
struct ServerRule {
  std::string_view name;  // stable short name, e.g. "whip-female"
  bool (*applies)(const FormValues& values);
  std::string_view changeUtf8;
  std::string_view reasonUtf8;
};

// Every rule, one row each, in the order the server applies them.
std::span<const ServerRule> ServerRules();

}  // namespace itemsmith
