#pragma once

// A Lua 5.1 state for reading the admin's Lua with bounded memory and instructions:
// the read-back of a record, and the run of a table's own loader. It opens no library;
// `OpenSafeLibraries` adds the ones a loader may use, without files, processes or
// bytecode.

#include <cstddef>
#include <string_view>

struct lua_State;

namespace itemsmith {

class BoundedLua {
 public:
  // `instructions` is counted in steps of a thousand.
  BoundedLua(size_t memoryLimit, long instructions);
  ~BoundedLua();
  BoundedLua(const BoundedLua&) = delete;
  BoundedLua& operator=(const BoundedLua&) = delete;

  // Null when even the state could not be made.
  lua_State* state() const { return state_; }

  // Leaves at least `bytes` more room beyond what is in use: code that reads the state after a
  // run, unprotected, must never meet a memory error (it would reach Lua's panic).
  void AllowRoom(size_t bytes);

  // The base library without dofile, loadfile, load and print (a no-op instead), a
  // loadstring that refuses bytecode, and the string (without dump), table and math
  // libraries. Run protected; false when memory ran out.
  bool OpenSafeLibraries();

  // Whether a run stopped at the instruction bound.
  bool ranOutOfInstructions() const { return budget_.stopped; }

  struct Budget {
    size_t used = 0;
    size_t limit = 0;
    long steps = 0;
    long maxSteps = 0;
    bool stopped = false;
  };

 private:
  Budget budget_;
  lua_State* state_ = nullptr;
};

}  // namespace itemsmith
