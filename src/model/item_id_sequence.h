#pragma once

// The identifiers that presses of the insert button give, one after another: the one
// rule for stepping an identifier, shared by a single press and by a batch, which must
// write what that many presses would.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/form_values.h"
#include "platform/text_types.h"

namespace itemsmith {

// The identifiers of a run of rounds, made when asked (a batch may hold 200,000 rows).
// With "ID自增+" on, round k (from 0) carries the identifier shown stepped k + 1 times,
// as k + 1 presses would leave it; with it off every round carries the identifier box's
// text as it is.
struct BatchItemIds {
  CodePageText shown;  // the identifier box
  bool stepping = false;
  std::int64_t base = 0;  // the box and the step read as a press reads them
  std::int64_t step = 0;
  size_t count = 0;

  // Round k's identifier as a number: what the press's text of it reads as. Only with
  // `stepping`.
  std::int64_t Number(size_t row) const;
  CodePageText Text(size_t row) const;
};

// The identifiers of `count` rounds from the identifier box, the step box and whether
// "ID自增+" is checked.
BatchItemIds ItemIdsFrom(std::string_view itemId, std::string_view idStep, bool stepping,
                         size_t count);
// The same from the form's boxes.
BatchItemIds ItemIdsFor(const FormValues& form, size_t count);

}  // namespace itemsmith
