#pragma once

// The corrections the game server applies by itself when it loads an item, without a
// message that a server admin would see. The entry is still written as the form says;
// these rules only tell, before the insert, what the server will change and why.

#include <span>
#include <string_view>
#include <vector>

#include "model/form_values.h"
#include "platform/text_types.h"

namespace itemsmith {

// One correction: when it applies to the entry a form gives, what the server changes
// and why, in the tool's language (UTF-8 source text).
struct ServerRule {
  std::string_view name;  // stable short name, e.g. "whip-female"
  bool (*applies)(const FormValues& values);
  std::string_view changeUtf8;
  std::string_view reasonUtf8;
};

// Every rule, one row each, in the order the server applies them.
std::span<const ServerRule> ServerRules();

struct ServerRuleWarning {
  std::string_view rule;  // the rule's name
  CodePageText text;      // "<change>：<reason>"
};

struct ServerRuleReport {
  std::vector<ServerRuleWarning> warnings;
  // One line for the notice: what the server will change and why; empty when no rule
  // applies.
  CodePageText summary;
};

ServerRuleReport CheckServerRules(const FormValues& values);

}  // namespace itemsmith
