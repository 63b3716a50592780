#pragma once

// The batch preview as text: one line per row, tab-separated, for people and scripts.

#include "batch/batch_plan.h"
#include "platform/text_types.h"

namespace itemsmith {

// A header line ("行号\t道具ID\t模型\tView\t名称\t状态") and one line per row, LF line
// breaks, in UTF-8.
Utf8Text PreviewTable(const BatchPlan& plan);

}  // namespace itemsmith
