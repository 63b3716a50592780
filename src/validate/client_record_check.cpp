// Reads a client record back with Lua 5.1, the language the game client loads its
// item-information table with.

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdint>
#include <limits>
#include <string>

#include "entries/item_format.h"
#include "entries/item_id_rule.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "platform/decimal.h"
#include "validate/entry_validation.h"
#include "validate/lua_sandbox.h"
#include "validate/validation_message.h"

namespace itemsmith {
namespace {

// A record is a table constructor; even a long description runs a few thousand
// instructions. Anything beyond these bounds is not a record.
constexpr long kInstructions = 1'000'000;
constexpr size_t kMemoryLimit = 64u << 20;

Status Refuse(int line, std::string_view detail) {
  return EntryRefusal(CheckedText::kClientRecord, line, detail);
}

// Lua reports "record:LINE: message"; "return {" shares Lua's line 1 with the record's
// opening line break, so the record's own line is one less.
Status RefuseLuaError(std::string_view message) {
  constexpr std::string_view kChunk = "record:";
  int line = 0;
  if (message.substr(0, kChunk.size()) == kChunk) {
    constexpr auto kLargestLine = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    const DecimalRun digits = ScanDecimal(message.substr(kChunk.size()), kLargestLine);
    // Lua counts lines in an int, so a larger number cannot come from it: clamped, never
    // wrapped, and the message still starts after its digits.
    const int luaLine =
        digits.tooLarge ? std::numeric_limits<int>::max() : static_cast<int>(digits.value);
    const size_t i = kChunk.size() + digits.length;
    if (i < message.size() && message[i] == ':') {
      line = luaLine > 1 ? luaLine - 1 : 1;
      message.remove_prefix(i + 1);
      while (!message.empty() && message.front() == ' ') message.remove_prefix(1);
    }
  }
  return Refuse(line, "Lua 解析出错：" + CodePageToUtf8(message));
}

// Pushes the field `key` of the table at the top of the stack, as lua_getfield would.
void PushField(lua_State* state, std::string_view key) {
  lua_pushlstring(state, key.data(), key.size());
  lua_gettable(state, -2);
}

// The string field `key` of the record table at the top of the stack.
Status CheckStringField(lua_State* state, std::string_view key, const std::string& expected) {
  PushField(state, key);
  const bool isString = lua_type(state, -1) == LUA_TSTRING;
  size_t length = 0;
  const char* text = isString ? lua_tolstring(state, -1, &length) : nullptr;
  const std::string actual = isString ? std::string(text, length) : std::string();
  lua_pop(state, 1);
  if (!isString) return Refuse(0, std::string(key) + " 缺失或不是字符串");
  if (actual != expected) {
    return Refuse(0, std::string(key) + " 读回为“" + CodePageToUtf8(actual) + "”，表单为“" +
                         CodePageToUtf8(expected) + "”");
  }
  return Status::Ok();
}

Status CheckNumberField(lua_State* state, std::string_view key) {
  PushField(state, key);
  const bool isNumber = lua_type(state, -1) == LUA_TNUMBER;
  lua_pop(state, 1);
  if (!isNumber) return Refuse(0, std::string(key) + " 缺失或不是数字");
  return Status::Ok();
}

Status CheckRecordTable(const FormValues& values, lua_State* state) {
  if (!lua_istable(state, -1)) return Refuse(0, "没有得到表");
  unsigned long id = 0;
  if (!ParseItemId(values.itemId, id)) {
    return Refuse(0, "物品ID 必须是 " + ItemIdRangeUtf8() + " 之间的十进制数字，表单为“" +
                         CodePageToUtf8(values.itemId) + "”");
  }
  // Exactly one key, the identifier.
  int count = 0;
  bool keyMatches = false;
  lua_pushnil(state);
  while (lua_next(state, -2) != 0) {
    ++count;
    keyMatches = lua_type(state, -2) == LUA_TNUMBER &&
                 lua_tonumber(state, -2) == static_cast<lua_Number>(id) && lua_istable(state, -1);
    lua_pop(state, 1);
  }
  if (count != 1) {
    return Refuse(0, "应为恰好一条记录，读到 " + std::to_string(count) + " 条");
  }
  if (!keyMatches) return Refuse(0, "记录的键不是表单的物品ID " + CodePageToUtf8(values.itemId));

  lua_pushnumber(state, static_cast<lua_Number>(id));
  lua_rawget(state, -2);
  const std::string name = TrimBlanks(values.itemName);
  const std::string model = TrimBlanks(values.modelName);
  // The names under the fields the builder wrote for this spelling.
  const ClientNameFields& names = ClientNameFieldsFor(values.settings.clientKeys);
  if (Status s = CheckStringField(state, names.unidentified, name); !s) return s;
  if (Status s = CheckStringField(state, names.identified, name); !s) return s;
  if (Status s = CheckStringField(state, kClientUnidentifiedResourceField, model); !s) return s;
  if (Status s = CheckStringField(state, kClientIdentifiedResourceField, model); !s) return s;
  if (Status s = CheckNumberField(state, kClientSlotCountField); !s) return s;
  if (Status s = CheckNumberField(state, kClientClassNumField); !s) return s;
  return Status::Ok();
}

}  // namespace

Status ValidateClientRecord(const FormValues& values, std::string_view clientRecord) {
  BoundedLua lua(kMemoryLimit, kInstructions);
  lua_State* state = lua.state();
  if (state == nullptr) return Refuse(0, "无法创建 Lua 环境（内存不足）");

  std::string chunk = "return {";
  chunk += clientRecord;
  chunk += "}";
  if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=record") != 0 ||
      lua_pcall(state, 0, 1, 0) != 0) {
    size_t length = 0;
    const char* message = lua_tolstring(state, -1, &length);
    return RefuseLuaError(message != nullptr ? std::string_view(message, length)
                                             : std::string_view("unknown error"));
  }
  // The checks below run unprotected: leave them room to allocate even when the record
  // used up its budget, so a memory error can never reach Lua's panic handler.
  lua.AllowRoom(1u << 20);
  return CheckRecordTable(values, state);
}

Status ValidateEntryPair(const FormValues& values, std::string_view clientRecord,
                         std::string_view serverEntry) {
  if (Status s = ValidateClientRecord(values, clientRecord); !s) return s;
  return ValidateServerEntry(values, serverEntry);
}

}  // namespace itemsmith
