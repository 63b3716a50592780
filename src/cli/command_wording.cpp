#include "cli/command_wording.h"

#include <utility>

namespace itemsmith {
namespace {

// Each instruction as core words it for the window, and what the command line says.
const std::pair<std::string_view, std::string_view> kWordings[] = {
    {"两个文件都没有写入，请修改表单后再插入。", "两个文件都没有写入，请修改选项或配置后再运行。"},
    {"若确要替换服务器的物品，请在“设置…”里勾选“允许写入官方数据库已有的 Id 或 "
     "AegisName”（命令行：--replace-official）。",
     "若确要替换服务器的物品，请加上 --replace-official。"},
    {"请修改第一页的正则表达式（命令行：--pattern）或这一行",
     "请修改 --pattern（配置的键 24）或这一行"},
    {"“ID自增+”未勾选。请勾选它并填写步长（命令行：--auto-increment 和 --step）",
     "没有 --auto-increment。请加上它并用 --step 给出步长（配置的键 3）"},
    {"ID自增的步长为 0。请把步长改为非零的数（命令行：--step）",
     "步长为 0。请用 --step 给出非零的步长（配置的键 3）"},
    {"路径为空。请在第一页填写路径（命令行：--client 和 --server）",
     "路径为空。请用 --client 和 --server 给出（配置的键 5 和 6）"},
    {"请修改这些行或第一页的正则表达式（命令行：--pattern）",
     "请修改这些行或 --pattern（配置的键 24）"},
    {"请修改道具ID或ID自增的步长", "请修改 --id 或 --step（配置的键 4 和 3）"},
    {"请在道具ID框中填写", "请用 --id 给出"},
    {"文件路径为空，请填写目标文件路径",
     "文件路径为空，请用 --client 和 --server 给出（配置的键 5 和 6）"},
};

}  // namespace

Utf8Text ForCommandLine(std::string_view message) {
  // UTF-8 never matches inside a character, so a plain byte search is exact here.
  Utf8Text text(message);
  for (const auto& [window, commandLine] : kWordings) {
    for (size_t at = text.find(window); at != Utf8Text::npos;
         at = text.find(window, at + commandLine.size())) {
      text.replace(at, window.size(), commandLine);
    }
  }
  return text;
}

}  // namespace itemsmith
