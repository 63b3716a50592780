#pragma once

// A client table's loader in the shape real tables end with: it registers every record
// with the client's functions, so the tool's run of it sees each new item arrive.

#include <string>
#include <string_view>

namespace itemsmith {

// The loader as `function main()` or `main = function()`, over the table `table`, with
// `lineEnd` between its lines.
inline std::string ClientLoaderText(std::string_view table = "tbl",
                                    std::string_view lineEnd = "\r\n", bool assigned = true) {
  const std::string t(table);
  const std::string lines[] = {
      assigned ? "main = function()" : "function main()",
      "\tfor ItemID, DESC in pairs(" + t + ") do",
      "\t\tresult, msg = AddItem(ItemID, DESC.unidentifiedDisplayName, "
      "DESC.unidentifiedResourceName, DESC.identifiedDisplayName, "
      "DESC.identifiedResourceName, DESC.slotCount, DESC.ClassNum)",
      "\t\tif not result then return false, msg end",
      "\t\tfor k, v in pairs(DESC.unidentifiedDescriptionName) do",
      "\t\t\tresult, msg = AddItemUnidentifiedDesc(ItemID, v)",
      "\t\t\tif not result then return false, msg end",
      "\t\tend",
      "\t\tfor k, v in pairs(DESC.identifiedDescriptionName) do",
      "\t\t\tresult, msg = AddItemIdentifiedDesc(ItemID, v)",
      "\t\t\tif not result then return false, msg end",
      "\t\tend",
      "\tend",
      "\treturn true, \"good\"",
      "end",
  };
  std::string text;
  for (const std::string& line : lines) text += line + std::string(lineEnd);
  return text;
}

}  // namespace itemsmith
