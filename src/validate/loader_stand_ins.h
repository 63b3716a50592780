#pragma once

// The client's item registration functions, as a table's loader calls them, replaced by
// strict stand-ins that accept only what the client accepts and remember what they
// were given. A call with a value of the wrong kind answers false and a message, as the
// client's own functions do, and is remembered as the first rejection.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text_types.h"

struct lua_State;

namespace itemsmith {

// What the stand-ins were given for one identifier.
struct RegisteredItem {
  int addCalls = 0;
  std::string unidentifiedName;
  std::string unidentifiedResource;
  std::string identifiedName;
  std::string identifiedResource;
  double slotCount = 0;
  double classNum = 0;
  std::vector<std::string> unidentifiedDescription;
  std::vector<std::string> identifiedDescription;
};

struct LoaderRecorder {
  // `main_server` registers with AddItem(id, identifiedDisplayName, slotCount).
  bool serverForm = false;
  std::unordered_map<std::uint32_t, RegisteredItem> items;
  // The identifier of the latest call, to name the record a failure happened at.
  std::optional<std::uint32_t> current;
  CodePageText firstRejection;  // empty while every call was accepted
  std::optional<std::uint32_t> rejectedItem;
  CodePageText lastRejection;  // the latest rejection's reason, handed to the loader

  void Clear();
};

// Sets the stand-ins as globals of `state`; `recorder` must outlive every call. Run
// protected (it allocates).
void InstallLoaderStandIns(lua_State* state, LoaderRecorder& recorder);

}  // namespace itemsmith
