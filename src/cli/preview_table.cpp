/*
 * Renders a batch plan as tab-separated UTF-8 text. Each row gives its line number, the four
 * fields from RowFields converted from the code page, and its RowStateText; every cell goes
 * through AppendCell.
 */
#include "cli/preview_table.h"

#include <string>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

// A tab or a line break inside a value would shift the columns.
void AppendCell(Utf8Text& line, std::string_view utf8) {
  for (const char ch : utf8) {
    // For example, "a\tb" becomes "a b", so every line keeps exactly six cells.
    line += (ch == '\t' || ch == '\r' || ch == '\n') ? ' ' : ch;
  }
}

}  // namespace

Utf8Text PreviewTable(const BatchPlan& plan) {
  Utf8Text table = "行号\t道具ID\t模型\tView\t名称\t状态\n";
  for (size_t index = 0; index < plan.rows.size(); ++index) {
    const BatchRow& row = plan.rows[index];
    const RoundFields fields = RowFields(plan, index);
    table += std::to_string(row.lineNumber);
    for (const std::string_view cell :
         {std::string_view(fields.itemId), fields.modelName, fields.view, fields.itemName}) {
      table += '\t';
      AppendCell(table, CodePageToUtf8(cell));
    }
    table += '\t';
    AppendCell(table, RowStateText(plan, row));
    table += '\n';
  }
  return table;
}

}  // namespace itemsmith
