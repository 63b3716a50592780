/*
 * Builds the JSON texts that --json prints. JsonString quotes one UTF-8 text. PreviewJson walks a
 * batch plan's rows, taking each row's fields from RowFields and its state from RowStateText, and
 * quotes every text through JsonString after converting code-page fields to UTF-8.
 */
#include "cli/json_output.h"

#include <cstdio>

#include "platform/code_page.h"

namespace itemsmith {

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above fall through to the last branch unchanged, so multibyte UTF-8
    // characters stay whole; only ASCII quotes, backslashes and control bytes are escaped.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

Utf8Text PreviewJson(const BatchPlan& plan, std::string_view encodingUtf8) {
  Utf8Text json = "{\"ok\":";
  json += plan.status.ok() ? "true" : "false";
  // "refusal" is null when the plan's status is ok, and the quoted message otherwise.
  json += ",\"refusal\":" +
          (plan.status.ok() ? std::string("null") : JsonString(plan.status.message()));
  json += ",\"encoding\":" + JsonString(encodingUtf8) + ",\"rows\":[";
  for (size_t index = 0; index < plan.rows.size(); ++index) {
    const BatchRow& row = plan.rows[index];
    const RoundFields fields = RowFields(plan, index);
    if (index > 0) json += ',';
    json += "{\"line\":" + std::to_string(row.lineNumber);
    json += ",\"item_id\":" + JsonString(CodePageToUtf8(fields.itemId));
    json += ",\"model\":" + JsonString(CodePageToUtf8(fields.modelName));
    json += ",\"view\":" + JsonString(CodePageToUtf8(fields.view));
    json += ",\"name\":" + JsonString(CodePageToUtf8(fields.itemName));
    json += ",\"state\":" + JsonString(RowStateText(plan, row)) + "}";
  }
  return json + "]}\n";
}

}  // namespace itemsmith
