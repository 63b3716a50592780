#pragma once

// One line of a batch as the check pass sees it: its round's values and what was found.

#include "platform/text_types.h"

namespace itemsmith {

enum class BatchRowState {
  kOk,
  kWarning,    // written, but the server's rules have something to say
  kInvalid,    // the built pair would not load
  kDuplicate,  // identifier or name taken within the batch or in a target file
  kNoMatch,    // the pattern does not match the line
};

struct BatchRow {
  int lineNumber = 0;
  CodePageText itemId;
  CodePageText modelName;  // the round's values: the line's group, or the form's value
  CodePageText view;
  CodePageText itemName;
  BatchRowState state = BatchRowState::kOk;
  CodePageText note;  // why, when the state is not kOk
};

}  // namespace itemsmith
