#include "validate/client_loader_run.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <utility>

#include "entries/item_format.h"
#include "entries/item_id_rule.h"
#include "entries/lua_words.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"
#include "platform/decimal.h"
#include "platform/quoted_text.h"
#include "validate/loader_registrations.h"
#include "validate/loader_stand_ins.h"
#include "validate/lua_sandbox.h"

namespace itemsmith {
namespace {

// A loader spends some hundred instructions on an item; the bound leaves it a hundred
// times that, and stops a loop without end within a fraction of a second.
constexpr size_t kMemoryLimit = 64u << 20;
constexpr long kBaseInstructions = 2'000'000;
constexpr long kInstructionsPerItem = 20'000;
// What code of our own may allocate between and after the runs.
constexpr size_t kRoomForChecks = 1u << 20;

bool IsLuaName(std::string_view name) {
  static constexpr std::string_view kKeywords[] = {
      "and", "break",    "do",     "else", "elseif", "end",   "false",
      "for", "function", "if",     "in",   "local",  "nil",   "not",
      "or",  "repeat",   "return", "then", "true",   "until", "while"};
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  return std::find(std::begin(kKeywords), std::end(kKeywords), name) == std::end(kKeywords);
}

// The message on top of the stack after a failed call; empty when it is no string (a
// Lua error may be any value).
CodePageText ErrorMessage(lua_State* state) {
  if (lua_type(state, -1) != LUA_TSTRING) return {};
  size_t length = 0;
  const char* text = lua_tolstring(state, -1, &length);
  return CodePageText(std::string_view(text, length));
}

int InstallProtected(lua_State* state) {
  InstallLoaderStandIns(state, *static_cast<LoaderRecorder*>(lua_touserdata(state, 1)));
  return 0;
}

void ReadLines(lua_State* state, std::string_view field, std::vector<std::string>& lines) {
  lua_pushlstring(state, field.data(), field.size());
  lua_gettable(state, -2);
  if (lua_istable(state, -1)) {
    const size_t count = lua_objlen(state, -1);
    for (size_t i = 1; i <= count; ++i) {
      lua_rawgeti(state, -1, static_cast<int>(i));
      size_t length = 0;
      const char* text =
          lua_type(state, -1) == LUA_TSTRING ? lua_tolstring(state, -1, &length) : "";
      lines.emplace_back(text, length);
      lua_pop(state, 1);
    }
  }
  lua_pop(state, 1);
}

std::optional<double> ReadNumber(lua_State* state, std::string_view field) {
  lua_pushlstring(state, field.data(), field.size());
  lua_gettable(state, -2);
  std::optional<double> number;
  if (lua_type(state, -1) == LUA_TNUMBER) number = lua_tonumber(state, -1);
  lua_pop(state, 1);
  return number;
}

struct RecordReading {
  const std::string* tableName;
  std::span<const ExpectedClientItem> expected;
  std::vector<RecordHolds>* holds;
};

// What each expected item's record holds, read from the table before the loader runs.
int ReadRecords(lua_State* state) {
  const auto* reading = static_cast<const RecordReading*>(lua_touserdata(state, 1));
  lua_getglobal(state, reading->tableName->c_str());
  if (!lua_istable(state, -1)) return 0;
  for (size_t i = 0; i < reading->expected.size(); ++i) {
    RecordHolds& holds = (*reading->holds)[i];
    lua_pushnumber(state, static_cast<lua_Number>(reading->expected[i].id));
    lua_rawget(state, -2);
    holds.found = lua_istable(state, -1);
    if (holds.found) {
      ReadLines(state, kClientIdentifiedDescriptionField, holds.identifiedDescription);
      ReadLines(state, kClientUnidentifiedDescriptionField, holds.unidentifiedDescription);
      holds.slotCount = ReadNumber(state, kClientSlotCountField);
      holds.classNum = ReadNumber(state, kClientClassNumField);
    }
    lua_pop(state, 1);
  }
  return 0;
}

// Lua names a place in the loader "loader:LINE:", counted from the loader text's first
// line; the message names the file's line instead.
constexpr std::string_view kLoaderChunk = "loader:";

CodePageText WithFileLine(CodePageText message, int firstLine) {
  if (firstLine <= 1 || !message.starts_with(kLoaderChunk)) return message;
  const std::string_view digits = std::string_view(message).substr(kLoaderChunk.size());
  const DecimalRun line = ScanDecimal(digits, std::uint64_t{1} << 40);
  if (line.length == 0 || line.tooLarge) return message;
  const std::uint64_t fileLine = line.value + static_cast<std::uint64_t>(firstLine) - 1;
  return CodePageText(std::string(kLoaderChunk) + std::to_string(fileLine)) +
         message.substr(kLoaderChunk.size() + line.length);
}

// Compiles and runs `chunk`; the failure as a refusal.
Status RunChunk(BoundedLua& lua, std::string_view chunk, const char* name, LoaderStep step,
                int firstLine = 1) {
  lua_State* state = lua.state();
  const int failed =
      luaL_loadbuffer(state, chunk.data(), chunk.size(), name) != 0 ? 1 : lua_pcall(state, 0, 0, 0);
  if (failed == 0) return Status::Ok();
  lua.AllowRoom(kRoomForChecks);
  return LoaderFailure(step, {}, lua.ranOutOfInstructions(),
                       WithFileLine(ErrorMessage(state), firstLine));
}

// The loader text from where FindClientTableShape's trailer starts, before the table's
// closing brace: blanks, comments and that brace are passed over, their lines counted.
ClientLoader AfterTableClose(const ClientLoader& loader) {
  const size_t at = SkipBlanksAndComments(loader.text, 0);
  if (at >= loader.text.size() || loader.text[at] != '}') return loader;
  const auto lines = std::count(loader.text.begin(), loader.text.begin() + at, '\n');
  return {loader.tableName, loader.text.substr(at + 1), loader.firstLine + static_cast<int>(lines)};
}

struct Entry {
  const char* name = nullptr;
  bool serverForm = false;
};

// `main`, or without it `main_server`, pushed; nothing pushed when neither is a function.
Entry PushEntry(lua_State* state) {
  for (const Entry entry : {Entry{"main", false}, Entry{"main_server", true}}) {
    lua_getglobal(state, entry.name);
    if (lua_isfunction(state, -1)) return entry;
    lua_pop(state, 1);
  }
  return {};
}

// Runs the entry function; the loader's failure or its answer of false as a refusal.
LoaderVerdict CallEntry(BoundedLua& lua, const Entry& entry, int firstLine,
                        LoaderRecorder& recorder) {
  lua_State* state = lua.state();
  recorder.Clear();
  recorder.serverForm = entry.serverForm;
  const int failed = lua_pcall(state, 0, 2, 0);
  lua.AllowRoom(kRoomForChecks);
  const bool answeredTrue = failed == 0 && lua_toboolean(state, -2);
  // A call the stand-ins rejected is why a loader stops, fails or answers false: it
  // names the record and the value at fault.
  if (!answeredTrue && !recorder.firstRejection.empty()) {
    return CheckRegistrations(recorder, {}, {});
  }
  if (failed != 0) {
    return {LoaderFailure(LoaderStep::kEntry, recorder.current, lua.ranOutOfInstructions(),
                          WithFileLine(ErrorMessage(state), firstLine), entry.name),
            recorder.current};
  }
  if (!answeredTrue) {
    return {LoaderAnsweredFalse(entry.name, recorder.current, ErrorMessage(state)),
            recorder.current};
  }
  return {};
}

}  // namespace

std::optional<ExpectedClientItem> ExpectedClientItemOf(const FormValues& values) {
  unsigned long id = 0;
  if (!ParseItemId(values.itemId, id)) return std::nullopt;
  return ExpectedClientItem{static_cast<std::uint32_t>(id),
                            CodePageText(TrimBlanks(values.itemName)),
                            CodePageText(TrimBlanks(values.modelName))};
}

LoaderVerdict RunClientLoader(const ClientLoader& target, std::string_view newRecords,
                              std::span<const ExpectedClientItem> expected) {
  if (!IsLuaName(target.tableName)) return {BadTableName(target.tableName), std::nullopt};
  const ClientLoader loader = AfterTableClose(target);
  BoundedLua lua(kMemoryLimit,
                 kBaseInstructions + kInstructionsPerItem * static_cast<long>(expected.size()));
  lua_State* state = lua.state();
  LoaderRecorder recorder;
  if (state == nullptr || !lua.OpenSafeLibraries() ||
      lua_cpcall(state, InstallProtected, &recorder) != 0) {
    return {LoaderOutOfMemory(), std::nullopt};
  }
  const std::string tableName(loader.tableName);
  std::string chunk = tableName + " = {";
  chunk += newRecords;
  chunk += "}";
  if (Status s = RunChunk(lua, chunk, "=records", LoaderStep::kRecords); !s) return {s, {}};
  std::vector<RecordHolds> holds(expected.size());
  RecordReading reading{&tableName, expected, &holds};
  lua.AllowRoom(kRoomForChecks);
  if (lua_cpcall(state, ReadRecords, &reading) != 0) return {LoaderOutOfMemory(), std::nullopt};

  if (Status s = RunChunk(lua, loader.text, "=loader", LoaderStep::kLoaderText, loader.firstLine);
      !s) {
    return {s, {}};
  }
  lua.AllowRoom(kRoomForChecks);
  const Entry entry = PushEntry(state);
  if (entry.name == nullptr) return {NoLoaderEntry(), std::nullopt};
  if (LoaderVerdict called = CallEntry(lua, entry, loader.firstLine, recorder); !called.status)
    return called;
  return CheckRegistrations(recorder, expected, holds);
}

ClientLoaderBatch::ClientLoaderBatch(const ClientLoader& loader)
    : tableName_(loader.tableName), text_(loader.text), firstLine_(loader.firstLine) {}

LoaderVerdict ClientLoaderBatch::Add(const ExpectedClientItem& item, std::string_view record) {
  expected_.push_back(item);
  records_ += record;
  if (expected_.size() < kItemsPerRun) return {};
  return Finish();
}

LoaderVerdict ClientLoaderBatch::Finish() {
  if (expected_.empty()) return {};
  LoaderVerdict verdict = RunClientLoader({tableName_, text_, firstLine_}, records_, expected_);
  expected_.clear();
  records_.clear();
  return verdict;
}

}  // namespace itemsmith
