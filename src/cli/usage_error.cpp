/*
 * Turns a CLI11 parse error into one Chinese line. It pulls the option names out of the English
 * message, picks the wording by the error's dynamic type, and ends with a pointer to --help.
 */
#include "cli/usage_error.h"

#include <sstream>
#include <string_view>
#include <vector>

namespace itemsmith {
namespace {

// The words of CLI11's message that name an option ("--config", "-h").
std::string OptionsNamed(std::string_view message) {
  std::istringstream words{std::string(message)};
  std::string word;
  std::string options;
  while (words >> word) {
    while (!word.empty() && (word.back() == ':' || word.back() == ',')) word.pop_back();
    if (word.size() < 2 || word.front() != '-') continue;
    if (!options.empty()) options += ' ';
    options += word;
  }
  return options;
}

// What follows the first ": " of the message: the arguments it lists.
std::string AfterColon(std::string_view message) {
  const size_t colon = message.find(": ");
  // With no ": " in the message, no arguments are listed.
  return colon == std::string_view::npos ? std::string() : std::string(message.substr(colon + 2));
}

}  // namespace

std::string UsageErrorText(const CLI::ParseError& error) {
  const std::string_view message = error.what();
  const std::string options = OptionsNamed(message);
  const std::string named = options.empty() ? std::string() : "：" + options;
  std::string text;
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
    text = "不认识的参数：" + AfterColon(message);
  } else if (dynamic_cast<const CLI::RequiredError*>(&error)) {
    // A RequiredError that names no option is worded as a missing subcommand.
    text = options.empty() ? "缺少子命令" : "缺少必需的选项" + named;
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
    // The wording depends on "At Most" appearing in CLI11's English message, which marks an option
    // given more than once.
    text = message.find("At Most") != std::string_view::npos ? "选项只能给一次" + named
                                                             : "选项缺少值或值的个数不对" + named;
  } else if (dynamic_cast<const CLI::ConversionError*>(&error) ||
             dynamic_cast<const CLI::ValidationError*>(&error)) {
    text = "选项的值无效" + named;
  } else if (dynamic_cast<const CLI::ExcludesError*>(&error) ||
             dynamic_cast<const CLI::RequiresError*>(&error)) {
    text = "这些选项不能这样组合" + named;
  } else {
    text = "命令行有误" + named;
  }
  return text + "。运行 itemsmith --help 查看用法";
}

}  // namespace itemsmith
