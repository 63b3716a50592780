#include "model/item_id_sequence.h"

#include "model/text_helpers.h"

namespace itemsmith {

std::int64_t BatchItemIds::Number(size_t row) const {
  // A press reads the box as a 32-bit number and writes the sum out in full, so row k's
  // text reads back as (base + k * step) in 32 bits, and row k carries that plus a step.
  const std::int64_t before = base + static_cast<std::int64_t>(row) * step;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(before)) + step;
}

CodePageText BatchItemIds::Text(size_t row) const {
  if (!stepping) return shown;
  return CodePageText(NumberToText(static_cast<double>(Number(row))));
}

BatchItemIds ItemIdsFrom(std::string_view itemId, std::string_view idStep, bool stepping,
                         size_t count) {
  BatchItemIds ids;
  ids.shown = CodePageText(itemId);
  ids.stepping = stepping;
  ids.base = TextToInt(itemId);
  ids.step = TextToInt(idStep);
  ids.count = count;
  return ids;
}

BatchItemIds ItemIdsFor(const FormValues& form, size_t count) {
  return ItemIdsFrom(form.itemId, form.idStep, form.autoIncrement, count);
}

}  // namespace itemsmith
