#pragma once

// The rule for an identifier about to be written: the server's item id is a 32-bit
// unsigned number from kServerIdMin to kServerIdMax (entries/item_format.h), so the
// identifier must be that many decimal digits, and a stepped one must be the true sum
// of the identifier and the step. The step itself reads both texts as 32-bit integers
// and may wrap (model/item_id_sequence.h); this rule is what keeps a wrapped or
// out-of-range identifier out of the files. The server also sizes a table by the
// highest identifier it loads, so identifiers from kServerIdAbortsFrom on, which it
// cannot allocate that table for, are refused too, and those from kServerIdCostlyFrom
// on draw a notice of the memory they cost it.

#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// The identifier's text as the server's item id: decimal digits only, ten at the most,
// a value from kServerIdMin to kServerIdMax. Blanks are not trimmed: the entries
// write the text as it is.
bool ParseItemId(std::string_view text, unsigned long& id);

// "1 到 4294967295" (UTF-8): the range as refusals name it.
std::string ItemIdRangeUtf8();

// Where an identifier about to be written came from, for its refusal to name.
enum class ItemIdOrigin {
  kTyped,   // the identifier box, as the user left it
  kLoaded,  // key 4 of the configuration file (the command line's form)
  kStepped  // the identifier `before` stepped by `step` ("ID自增+")
};

struct ItemIdSource {
  ItemIdOrigin origin = ItemIdOrigin::kTyped;
  std::string_view before;  // kStepped only
  std::string_view step;    // kStepped only
};

// Ok when `text` may be written: an identifier the server loads without running out of
// memory (below kServerIdAbortsFrom); else a ToolError::kInvalidInput refusal that names
// the text, where it came from and, when the step wrapped (the true
// sum lies outside 0..kServerIdMax while the written number does not), says so, then
// what to change. It does not say that nothing was written: the caller adds that.
Status CheckItemId(std::string_view text, const ItemIdSource& source);

// A notice when `text` is an identifier from kServerIdCostlyFrom on:
// how much memory the server's table by identifier takes for it, at the peak while
// loading and after. Empty for smaller identifiers and for texts that are none.
Utf8Text ItemIdMemoryNotice(std::string_view text);

}  // namespace itemsmith
