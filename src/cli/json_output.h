#pragma once

// What the command line prints for scripts with --json: one JSON object on standard
// output, in UTF-8. Messages still go to standard error as without it.

#include <string>
#include <string_view>

#include "batch/batch_plan.h"
#include "platform/text_types.h"

namespace itemsmith {

// `utf8` as a JSON string: quoted, with quotes, backslashes and control characters
// escaped.
std::string JsonString(std::string_view utf8);

// A batch's check pass: {"ok", "refusal", "encoding", "rows": [{"line", "item_id",
// "model", "view", "name", "state"}]}, texts in UTF-8.
Utf8Text PreviewJson(const BatchPlan& plan, std::string_view encodingUtf8);

}  // namespace itemsmith
