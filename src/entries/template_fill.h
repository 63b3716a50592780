#pragma once

// Filling the builders' fixed templates without a new string per step. Each fast path
// here gives the same bytes as the general one it stands for, and says when it cannot,
// so the caller takes the general path for the rare value that needs it.

#include <bitset>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_types.h"

namespace itemsmith {

// A line template split once at its bracketed runs ("[", then any characters but CR and
// LF, then the first "]"), for filling many times. Filling gives exactly what the
// placeholder pattern and its replacement rules give, or declines, appending nothing:
// when the value holds a dollar sign (a replacement rule may apply) or the template a
// byte of a double-byte character (the pattern reads characters, not bytes). The caller
// then takes the regular expression.
class BracketTemplate {
 public:
  explicit BracketTemplate(std::string_view templateText);

  bool AppendFilled(std::string& out, std::string_view value) const;

 private:
  std::string text_;
  std::vector<size_t> cuts_;  // pairs of offsets: each run's first byte and one past its "]"
  bool readable_ = true;      // single-byte characters only
};

// The general path of a chained fill: each placeholder in turn replaced by its value
// over the whole text (`ReplaceAll`), so a value that holds a later placeholder has it
// replaced too.
std::string ReplaceInTurn(std::string_view text, std::span<const std::string_view> placeholders,
                          std::span<const std::string_view> values);

// A template split once where its placeholders stand, so that filling it is one pass of
// appends. Gives what `ReplaceInTurn` gives; the split is only valid while no value but
// the last could form or hide a later placeholder, and it falls back when one might.
class ChainedTemplate {
 public:
  ChainedTemplate(std::string_view text, std::vector<CodePageText> placeholders);

  // Appends the filled template; `values` line up with the placeholders.
  void AppendFilled(std::string& out, std::span<const std::string_view> values) const;

  // Whether `values` can take the one-pass split (else the chained replacements run).
  bool FillsInOnePass(std::span<const std::string_view> values) const;

  size_t LiteralSize() const { return literalSize_; }

 private:
  struct Piece {
    size_t begin = 0, end = 0;  // literal bytes of text_ before the slot
    int slot = -1;              // placeholder whose value follows; -1 for the last piece
  };

  std::string text_;
  std::vector<CodePageText> placeholders_;
  std::vector<Piece> pieces_;
  std::vector<std::bitset<256>> laterFirstBytes_;  // per placeholder: later ones' first bytes
  size_t literalSize_ = 0;
  bool splittable_ = true;
};

}  // namespace itemsmith
