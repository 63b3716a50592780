/*
 * Builds a Lua 5.1 state bounded in memory and in instructions. BoundedAlloc tracks Budget.used
 * against limit and refuses growth past it. CountInstructions is hooked every kInstructionStep
 * instructions, counts steps in the same Budget, and raises an error past maxSteps.
 * OpenSafeLibraries loads base, string, table and math under a protected call. It then removes
 * file loading, load and string.dump, silences print, and replaces loadstring with a source-only
 * version. AllowRoom can raise the limit to fit a known amount beyond current use.
 */
#include "validate/lua_sandbox.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <cstdlib>

namespace itemsmith {
namespace {

// The bound is counted in units of this size. For example, 2500000 instructions give maxSteps
// 2500, so the stop comes within 1000 instructions of the request. A request below 1000 gives
// maxSteps 0, so the first hook call stops the run.
constexpr int kInstructionStep = 1000;

void* BoundedAlloc(void* userData, void* block, size_t oldSize, size_t newSize) {
  auto* budget = static_cast<BoundedLua::Budget*>(userData);
  if (newSize == 0) {
    std::free(block);
    budget->used -= oldSize;
    return nullptr;
  }
  // Shrinking is never refused, since Lua 5.1 expects a shrink to succeed.
  if (newSize > oldSize && budget->used + (newSize - oldSize) > budget->limit) return nullptr;
  void* grown = std::realloc(block, newSize);
  // used changes only when realloc succeeds, so a failed growth leaves the count as it was.
  if (grown != nullptr) budget->used = budget->used - oldSize + newSize;
  return grown;
}

// The allocator's budget is also where the hook finds its step count. Past the bound
// every further instruction fails too, so a loop that catches the error with pcall
// cannot carry on.
void CountInstructions(lua_State* state, lua_Debug*) {
  void* userData = nullptr;
  lua_getallocf(state, &userData);
  auto* budget = static_cast<BoundedLua::Budget*>(userData);
  if (!budget->stopped && ++budget->steps <= budget->maxSteps) return;
  if (!budget->stopped) {
    budget->stopped = true;
    // Re-hooking with a count of 1 makes every following instruction raise the error.
    lua_sethook(state, CountInstructions, LUA_MASKCOUNT, 1);
  }
  luaL_error(state, "too many instructions");
}

int Ignore(lua_State*) { return 0; }

// loadstring for source text only: Lua 5.1 loads bytecode unchecked.
int LoadSourceString(lua_State* state) {
  size_t length = 0;
  const char* text = luaL_checklstring(state, 1, &length);
  const char* name = luaL_optstring(state, 2, text);
  // Compiled chunks begin with the first byte of LUA_SIGNATURE, so any text starting with that
  // byte is refused.
  if (length > 0 && text[0] == LUA_SIGNATURE[0]) {
    lua_pushnil(state);
    lua_pushliteral(state, "binary chunks are not loaded");
    return 2;
  }
  if (luaL_loadbuffer(state, text, length, name) == 0) return 1;
  lua_pushnil(state);
  // The nil is moved below the error message, so the result is nil followed by the message, as
  // loadstring answers.
  lua_insert(state, -2);
  return 2;
}

void SetGlobal(lua_State* state, const char* name, lua_CFunction function) {
  if (function != nullptr) {
    lua_pushcfunction(state, function);
  } else {
    lua_pushnil(state);
  }
  lua_setglobal(state, name);
}

int OpenLibraries(lua_State* state) {
  for (const lua_CFunction open : {luaopen_base, luaopen_string, luaopen_table, luaopen_math}) {
    lua_pushcfunction(state, open);
    lua_call(state, 0, 0);
  }
  for (const char* name : {"dofile", "loadfile", "load"}) SetGlobal(state, name, nullptr);
  SetGlobal(state, "print", Ignore);
  SetGlobal(state, "loadstring", LoadSourceString);
  lua_getglobal(state, "string");
  lua_pushnil(state);
  lua_setfield(state, -2, "dump");
  lua_pop(state, 1);
  return 0;
}

}  // namespace

BoundedLua::BoundedLua(size_t memoryLimit, long instructions) {
  budget_.limit = memoryLimit;
  // Integer division turns the instruction count into hook steps.
  budget_.maxSteps = instructions / kInstructionStep;
  state_ = lua_newstate(BoundedAlloc, &budget_);
  // The hook is set only when the state was created. A null state_ means lua_newstate failed.
  if (state_ != nullptr) lua_sethook(state_, CountInstructions, LUA_MASKCOUNT, kInstructionStep);
}

BoundedLua::~BoundedLua() {
  if (state_ != nullptr) lua_close(state_);
}

void BoundedLua::AllowRoom(size_t bytes) {
  // Guarantees room for at least `bytes` more beyond what is in use now, and never lowers the
  // limit.
  budget_.limit = std::max(budget_.limit, budget_.used + bytes);
}

// lua_cpcall turns an allocation failure while opening into a nonzero result instead of an
// unprotected error.
bool BoundedLua::OpenSafeLibraries() { return lua_cpcall(state_, OpenLibraries, nullptr) == 0; }

}  // namespace itemsmith
