#include "entries/template_fill.h"

#include <algorithm>

#include "model/text_helpers.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

std::string_view ValueAt(std::span<const std::string_view> values, size_t slot) {
  return slot < values.size() ? values[slot] : std::string_view();
}

// Whether the last byte of `text` is a lead byte left without its trail, which would
// pair with whatever follows. A byte outside the lead range ends a character, and lead
// bytes after it pair up, so an odd run of them at the end leaves the last one alone.
bool EndsWithStrayLead(std::string_view text) {
  size_t run = 0;
  while (run < text.size() && IsLeadByte(static_cast<unsigned char>(text[text.size() - run - 1]))) {
    ++run;
  }
  return run % 2 == 1;
}

// Whether `text` ends with a non-empty proper prefix of `placeholder`, which a value
// after it could complete.
bool EndsWithPartOf(std::string_view text, std::string_view placeholder) {
  for (size_t length = 1; length < placeholder.size() && length <= text.size(); ++length) {
    if (text.substr(text.size() - length) == placeholder.substr(0, length)) return true;
  }
  return false;
}

}  // namespace

BracketTemplate::BracketTemplate(std::string_view templateText) : text_(templateText) {
  readable_ = std::none_of(text_.begin(), text_.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  const std::string_view text = text_;
  size_t from = 0;
  while (readable_) {
    const size_t open = text.find('[', from);
    if (open == std::string_view::npos) break;
    // The shortest run closes at the first "]"; a line break before it means no run
    // starts at this "[" nor at any "[" up to the break.
    const size_t close = text.find_first_of("]\r\n", open + 1);
    if (close == std::string_view::npos) break;
    from = close + 1;
    if (text[close] != ']') continue;
    cuts_.push_back(open);
    cuts_.push_back(from);
  }
}

bool BracketTemplate::AppendFilled(std::string& out, std::string_view value) const {
  if (!readable_ || value.find('$') != std::string_view::npos) return false;
  size_t copied = 0;
  for (size_t i = 0; i < cuts_.size(); i += 2) {
    out.append(text_, copied, cuts_[i] - copied);
    out += value;
    copied = cuts_[i + 1];
  }
  out.append(text_, copied);
  return true;
}

std::string ReplaceInTurn(std::string_view text, std::span<const std::string_view> placeholders,
                          std::span<const std::string_view> values) {
  std::string out(text);
  for (size_t slot = 0; slot < placeholders.size(); ++slot) {
    out = ReplaceAll(out, placeholders[slot], ValueAt(values, slot));
  }
  return out;
}

// The split replays the chained replacements on the template alone, with every value
// still unknown: each step cuts the literal pieces where the step's placeholder stands,
// searching character by character as `ReplaceAll` does. The real chain would search
// the values too, and a piece's end could join with the value after it; the split is
// marked unusable when a piece ends in a way that could join (a stray lead byte, or the
// start of a later placeholder), and values are checked when filling.
ChainedTemplate::ChainedTemplate(std::string_view text, std::vector<CodePageText> placeholders)
    : text_(text), placeholders_(std::move(placeholders)) {
  pieces_.push_back({0, text_.size(), -1});
  for (size_t step = 0; step < placeholders_.size(); ++step) {
    const std::string_view placeholder = placeholders_[step];
    std::vector<Piece> split;
    for (const Piece& piece : pieces_) {
      const std::string_view literal(text_.data() + piece.begin, piece.end - piece.begin);
      size_t rest = 0;
      for (size_t found = FindText(literal, placeholder); found != std::string_view::npos;
           found = FindText(literal, placeholder, rest)) {
        split.push_back({piece.begin + rest, piece.begin + found, static_cast<int>(step)});
        rest = found + placeholder.size();
      }
      split.push_back({piece.begin + rest, piece.end, piece.slot});
      const std::string_view tail = literal.substr(rest);
      if (piece.slot >= 0 && (EndsWithStrayLead(tail) || EndsWithPartOf(tail, placeholder))) {
        splittable_ = false;
      }
    }
    pieces_ = std::move(split);
  }

  laterFirstBytes_.resize(placeholders_.size());
  for (size_t slot = 0; slot < placeholders_.size(); ++slot) {
    for (size_t later = slot + 1; later < placeholders_.size(); ++later) {
      if (!placeholders_[later].empty()) {
        laterFirstBytes_[slot].set(static_cast<unsigned char>(placeholders_[later][0]));
      }
    }
  }
  for (const Piece& piece : pieces_) literalSize_ += piece.end - piece.begin;
}

bool ChainedTemplate::FillsInOnePass(std::span<const std::string_view> values) const {
  if (!splittable_) return false;
  // The last placeholder's value is searched by no later step; every other value must
  // neither start a later placeholder nor end inside a character.
  for (size_t slot = 0; slot + 1 < placeholders_.size(); ++slot) {
    const std::string_view value = ValueAt(values, slot);
    const std::bitset<256>& firstBytes = laterFirstBytes_[slot];
    if (std::any_of(value.begin(), value.end(),
                    [&](char c) { return firstBytes.test(static_cast<unsigned char>(c)); })) {
      return false;
    }
    if (EndsWithStrayLead(value)) return false;
  }
  return true;
}

void ChainedTemplate::AppendFilled(std::string& out,
                                   std::span<const std::string_view> values) const {
  if (!FillsInOnePass(values)) {
    const std::vector<std::string_view> names(placeholders_.begin(), placeholders_.end());
    out += ReplaceInTurn(text_, names, values);
    return;
  }
  for (const Piece& piece : pieces_) {
    out.append(text_, piece.begin, piece.end - piece.begin);
    if (piece.slot >= 0) out += ValueAt(values, static_cast<size_t>(piece.slot));
  }
}

}  // namespace itemsmith
