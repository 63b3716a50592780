#pragma once

// The wording shared by the two entry checks.

#include <string>
#include <string_view>

#include "platform/status.h"

namespace itemsmith {

// Which text a refusal is about.
enum class CheckedText { kServerEntry, kClientRecord };

// "<text>无法正确载入（第 N 行）：<detail>。…" as a kInvalidEntry refusal; `detail` is in the code
// page, `line` counts from 1 (0 leaves the line out).
Status EntryRefusal(CheckedText text, int line, std::string_view detail);

}  // namespace itemsmith
