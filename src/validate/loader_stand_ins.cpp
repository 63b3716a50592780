#include "validate/loader_stand_ins.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>
#include <string_view>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

// The kinds of value a registration function takes, one per argument.
enum class Kind { kId, kText, kNumber, kFlag };

// The argument kinds in order; arguments past these are not checked.
struct Signature {
  const char* name;
  std::vector<Kind> arguments;
};

LoaderRecorder& RecorderOf(lua_State* state) {
  // Valid only inside closures made by InstallLoaderStandIns, where upvalue 1 is the recorder's
  // light userdata.
  return *static_cast<LoaderRecorder*>(lua_touserdata(state, lua_upvalueindex(1)));
}

const char* KindUtf8(Kind kind) {
  switch (kind) {
    case Kind::kText:
      return "字符串";
    case Kind::kFlag:
      return "布尔值";
    case Kind::kId:
      return "1 到 4294967295 之间的整数";
    case Kind::kNumber:
      break;
  }
  return "数字";
}

bool Accepts(lua_State* state, int index, Kind kind) {
  switch (kind) {
    case Kind::kText:
      return lua_type(state, index) == LUA_TSTRING;
    case Kind::kNumber:
      // Checking the type rather than convertibility means a numeric string such as "5" is refused
      // here, even though Lua would coerce it.
      return lua_type(state, index) == LUA_TNUMBER;
    case Kind::kFlag:
      return lua_type(state, index) == LUA_TBOOLEAN;
    case Kind::kId:
      break;
  }
  if (lua_type(state, index) != LUA_TNUMBER) return false;
  const lua_Number id = lua_tonumber(state, index);
  // 0, 1.5 and 4294967296 are refused, while 4294967295 still fits a uint32 when cast.
  return id >= 1 && id <= 4294967295.0 && std::floor(id) == id;
}

// Answers false and the reason to the loader, and remembers the first such call. The
// reason is kept in the recorder before it is pushed: a push that runs out of memory
// leaves this function by Lua's long jump, past any local of our own.
int Reject(lua_State* state, const Signature& signature, int argument, Kind kind) {
  LoaderRecorder& recorder = RecorderOf(state);
  // luaL_typename reads the type only: it converts nothing and allocates nothing.
  recorder.lastRejection = CodePageText(signature.name);
  // Lua's strings are code-page text like the table's; the message converts this one.
  recorder.lastRejection += Utf8ToCodePage(" 的第 " + std::to_string(argument) + " 个参数应为" +
                                           KindUtf8(kind) + "，收到 ");
  recorder.lastRejection += CodePageText(luaL_typename(state, argument));
  // Only the first rejection is kept along with its item. Later ones overwrite lastRejection
  // alone.
  if (recorder.firstRejection.empty()) {
    recorder.firstRejection = recorder.lastRejection;
    // This is the item CheckArguments set from argument 1. If argument 1 was no valid identifier,
    // it is the previous call's item.
    recorder.rejectedItem = recorder.current;
  }
  lua_pushboolean(state, 0);
  lua_pushlstring(state, recorder.lastRejection.data(), recorder.lastRejection.size());
  return 2;
}

std::string TextAt(lua_State* state, int index) {
  size_t length = 0;
  // Called only on arguments already checked as strings, so nothing is converted. The length keeps
  // any embedded zero bytes.
  const char* text = lua_tolstring(state, index, &length);
  return std::string(text, length);
}

// Checks every argument of a call; on success sets the recorder's current item.
bool CheckArguments(lua_State* state, const Signature& signature, int& result) {
  LoaderRecorder& recorder = RecorderOf(state);
  // current is set before the signature check, so a call rejected on a later argument still names
  // its item.
  if (Accepts(state, 1, Kind::kId)) {
    recorder.current = static_cast<std::uint32_t>(lua_tonumber(state, 1));
  }
  for (size_t i = 0; i < signature.arguments.size(); ++i) {
    const int argument = static_cast<int>(i) + 1;
    // Checking stops at the first bad argument, so each call makes at most one rejection.
    if (!Accepts(state, argument, signature.arguments[i])) {
      result = Reject(state, signature, argument, signature.arguments[i]);
      return false;
    }
  }
  return true;
}

int Accepted(lua_State* state) {
  lua_pushboolean(state, 1);
  return 1;
}

int AddItem(lua_State* state) {
  static const Signature kClient{"AddItem",
                                 {Kind::kId, Kind::kText, Kind::kText, Kind::kText, Kind::kText,
                                  Kind::kNumber, Kind::kNumber}};
  static const Signature kServer{"AddItem", {Kind::kId, Kind::kText, Kind::kNumber}};
  LoaderRecorder& recorder = RecorderOf(state);
  int result = 0;
  if (!CheckArguments(state, recorder.serverForm ? kServer : kClient, result)) return result;
  // current is set here, because the check passed and argument 1 was a valid identifier. The first
  // call creates the entry.
  RegisteredItem& item = recorder.items[*recorder.current];
  // A repeated AddItem for the same identifier overwrites the stored values, while addCalls counts
  // every call.
  ++item.addCalls;
  if (recorder.serverForm) {
    item.identifiedName = TextAt(state, 2);
    item.slotCount = lua_tonumber(state, 3);
    return Accepted(state);
  }
  // The client form's order is: unidentified name, unidentified resource, identified name,
  // identified resource, slot count, class number.
  item.unidentifiedName = TextAt(state, 2);
  item.unidentifiedResource = TextAt(state, 3);
  item.identifiedName = TextAt(state, 4);
  item.identifiedResource = TextAt(state, 5);
  item.slotCount = lua_tonumber(state, 6);
  item.classNum = lua_tonumber(state, 7);
  return Accepted(state);
}

int AddDescription(lua_State* state, const Signature& signature,
                   std::vector<std::string> RegisteredItem::*lines) {
  int result = 0;
  if (!CheckArguments(state, signature, result)) return result;
  LoaderRecorder& recorder = RecorderOf(state);
  (recorder.items[*recorder.current].*lines).push_back(TextAt(state, 2));
  return Accepted(state);
}

int AddItemIdentifiedDesc(lua_State* state) {
  static const Signature kSignature{"AddItemIdentifiedDesc", {Kind::kId, Kind::kText}};
  return AddDescription(state, kSignature, &RegisteredItem::identifiedDescription);
}

int AddItemUnidentifiedDesc(lua_State* state) {
  static const Signature kSignature{"AddItemUnidentifiedDesc", {Kind::kId, Kind::kText}};
  return AddDescription(state, kSignature, &RegisteredItem::unidentifiedDescription);
}

// Registrations of what the form never writes (effects, costume flags, packages):
// checked for their kinds, otherwise only accepted.
template <const Signature& kSignature>
int AcceptChecked(lua_State* state) {
  int result = 0;
  if (!CheckArguments(state, kSignature, result)) return result;
  return Accepted(state);
}

// These are namespace-scope objects so that AcceptChecked can take them as template arguments by
// reference.
const Signature kEffectInfo{"AddItemEffectInfo", {Kind::kId, Kind::kNumber}};
const Signature kIsCostume{"AddItemIsCostume", {Kind::kId, Kind::kFlag}};
const Signature kPackageId{"AddItemPackageID", {Kind::kId, Kind::kNumber}};

}  // namespace

// Resets everything except serverForm, which the caller sets for each run.
void LoaderRecorder::Clear() {
  items.clear();
  current.reset();
  firstRejection.clear();
  rejectedItem.reset();
  lastRejection.clear();
}

void InstallLoaderStandIns(lua_State* state, LoaderRecorder& recorder) {
  const struct {
    const char* name;
    lua_CFunction function;
  } functions[] = {
      {"AddItem", AddItem},
      {"AddItemIdentifiedDesc", AddItemIdentifiedDesc},
      {"AddItemUnidentifiedDesc", AddItemUnidentifiedDesc},
      {"AddItemEffectInfo", AcceptChecked<kEffectInfo>},
      {"AddItemIsCostume", AcceptChecked<kIsCostume>},
      {"AddItemPackageID", AcceptChecked<kPackageId>},
  };
  for (const auto& function : functions) {
    lua_pushlightuserdata(state, &recorder);
    // Each function gets its own copy of the recorder pointer as upvalue 1, which RecorderOf reads
    // back.
    lua_pushcclosure(state, function.function, 1);
    lua_setglobal(state, function.name);
  }
}

}  // namespace itemsmith
