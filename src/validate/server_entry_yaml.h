#pragma once

// A server entry read back with yaml-cpp, the YAML library the game server's item
// database loader is built on, into a flat list of nodes. Internal to validate/.

#include <yaml-cpp/mark.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace itemsmith {

// One node of the entry as yaml-cpp's parser reports it. The checks read a handful of
// keys, so a flat list of these replaces yaml-cpp's node graph, whose allocations cost
// several times the parse itself.
struct YamlValue {
  enum class Kind { kNull, kScalar, kSequence, kMap };
  Kind kind = Kind::kNull;
  YAML::Mark mark;
  std::string scalar;
  // Indexes into the list: a sequence's items, or a mapping's keys and values in turn.
  std::vector<size_t> children;
};

inline constexpr size_t kNoValue = static_cast<size_t>(-1);

struct YamlDocument {
  std::vector<YamlValue> values;
  size_t root = kNoValue;

  const YamlValue& operator[](size_t index) const { return values[index]; }
};

// A YAML mark's line (from 0, "Body:" being line 0) is the entry's own line, counted
// from 1 at "  - Id:", because the entry opens with a line break.
int EntryLine(const YAML::Mark& mark);

// A server entry refused for `detail` (UTF-8; the caller converts what it quotes from the
// entry, which is code-page text).
Status RefuseServerEntry(int line, std::string_view detail);

// The value of the first key that reads as exactly this text, as yaml-cpp's lookup finds it.
size_t Find(const YamlDocument& document, size_t map, std::string_view key);

bool IsScalar(const YamlDocument& document, size_t index);

// Parses "Body:" + `entry` and hands the nodes to `check`; a parse error (or anything
// thrown while checking) is refused with yaml-cpp's message and line.
Status ParseAndCheck(std::string_view entry,
                     const std::function<Status(const YamlDocument&)>& check);

}  // namespace itemsmith
