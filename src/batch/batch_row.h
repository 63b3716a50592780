#pragma once

// One line of a batch as the check pass sees it: where its round's values are and what
// was found. A batch may hold 200,000 rows, so a row holds no text of its own: its
// fields point into the batch's lines, its identifier is made from its position, and
// a finding's text is shared among the rows that have it.

#include <cstdint>

namespace itemsmith {

enum class BatchRowState : std::uint8_t {
  kOk,
  kWarning,    // written, but the server's rules have something to say
  kInvalid,    // the built pair would not load
  kDuplicate,  // identifier or name taken within the batch, in a target file or by the server
  kNoMatch,    // the pattern does not match the line
};

// A field's value for one round: a piece of the batch's lines (a group of the pattern),
// or the form's own value when the pattern has no group for the field or the line did
// not match.
struct TextPiece {
  static constexpr std::uint32_t kFormValue = UINT32_MAX;  // as `length`
  // As `length`: `offset` indexes the plan's stored texts (a group whose bytes are not
  // found in the line as they are, which a lossless regex never gives, kept for safety).
  static constexpr std::uint32_t kStored = UINT32_MAX - 1;
  std::uint32_t offset = 0;
  std::uint32_t length = kFormValue;
};

inline constexpr std::uint32_t kNoNote = UINT32_MAX;

struct BatchRow {
  std::uint32_t lineNumber = 0;
  std::uint32_t note = kNoNote;  // index into the plan's notes: why, when not kOk
  BatchRowState state = BatchRowState::kOk;
  TextPiece modelName;
  TextPiece view;
  TextPiece itemName;
};

}  // namespace itemsmith
