#include "cli/preview_table.h"

#include <string>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

// A tab or a line break inside a value would shift the columns.
void AppendCell(Utf8Text& line, const CodePageText& value) {
  for (const char ch : CodePageToUtf8(value)) {
    line += (ch == '\t' || ch == '\r' || ch == '\n') ? ' ' : ch;
  }
}

}  // namespace

Utf8Text PreviewTable(const BatchPlan& plan) {
  Utf8Text table = "行号\t道具ID\t模型\tView\t名称\t状态\n";
  for (const BatchRow& row : plan.rows) {
    table += std::to_string(row.lineNumber);
    for (const CodePageText* cell : {&row.itemId, &row.modelName, &row.view, &row.itemName}) {
      table += '\t';
      AppendCell(table, *cell);
    }
    table += '\t';
    AppendCell(table, RowStateText(row));
    table += '\n';
  }
  return table;
}

}  // namespace itemsmith
