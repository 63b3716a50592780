#pragma once

// The command-line parser's refusals in the tool's language: CLI11 words them in
// English, so each kind is said again in Chinese with the options and arguments it
// names.

#include <CLI/Error.hpp>
#include <string>

namespace itemsmith {

// One line (UTF-8, no line break): what is wrong and which option or argument it is.
std::string UsageErrorText(const CLI::ParseError& error);

}  // namespace itemsmith
