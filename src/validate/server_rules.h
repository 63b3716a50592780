#pragma once

// The corrections the game server applies by itself when it loads an item, without a
// message that a server admin would see. The entry is still written as the form says;
// these rules only tell, before the insert, what the server will change and why.

#include <string_view>
#include <vector>

#include "model/form_values.h"
#include "platform/text_types.h"

namespace itemsmith {

struct ServerRuleWarning {
  std::string_view rule;  // the rule's name
  Utf8Text text;          // "<change>：<reason>"
};

struct ServerRuleReport {
  std::vector<ServerRuleWarning> warnings;
  // One line for the notice: what the server will change and why; empty when no rule
  // applies.
  Utf8Text summary;
};

// The rules that apply to the entry `values` give, in the order the server applies them.
ServerRuleReport CheckServerRules(const FormValues& values);

}  // namespace itemsmith
