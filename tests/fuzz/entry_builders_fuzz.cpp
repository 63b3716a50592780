// Both builders on fuzzed form values. Whenever validation accepts the pair, the entries
// must load where they go: the server entry as the one item under "Body:" of an item
// database read with yaml-cpp, the client record inside the item table run by Lua 5.1.
// Validation must never let a broken entry through.

#include <fuzzer/FuzzedDataProvider.h>
#include <yaml-cpp/yaml.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdio>
#include <cstdlib>
#include <string>

#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "model/catalogs.h"
#include "model/form_values.h"
#include "validate/entry_validation.h"

namespace {

using itemsmith::FormValues;

// The function prints the refusing consumer, the reason and the full text, then aborts; being
// noreturn, its callers need no code after it.
[[noreturn]] void Broken(const char* consumer, const std::string& why, const std::string& text) {
  std::fprintf(stderr, "validation accepted an entry that %s refuses: %s\n%s\n", consumer,
               why.c_str(), text.c_str());
  std::abort();
}

using itemsmith::CodePageText;

// A number as the form would hold it most of the time, any bytes otherwise.
CodePageText NumberText(FuzzedDataProvider& input) {
  // Half the time the field holds a decimal 32-bit value so validation can pass; otherwise up to
  // 12 arbitrary bytes.
  if (input.ConsumeBool()) return CodePageText(std::to_string(input.ConsumeIntegral<uint32_t>()));
  return CodePageText(input.ConsumeRandomLengthString(12));
}

itemsmith::Selection Select(FuzzedDataProvider& input, const itemsmith::Catalog& catalog) {
  // The range runs from -1 to the catalog size inclusive, so both ends fall outside the catalog
  // and yield index -1 with empty or random text.
  const int index = input.ConsumeIntegralInRange<int>(-1, static_cast<int>(catalog.size()));
  if (index >= 0 && index < static_cast<int>(catalog.size())) {
    return {index, catalog[static_cast<size_t>(index)]};
  }
  return {-1,
          CodePageText(input.ConsumeBool() ? std::string() : input.ConsumeRandomLengthString(12))};
}

void Check(FuzzedDataProvider& input, std::vector<bool>& list) {
  // The list must already have its size, since one boolean is drawn for each existing slot.
  for (size_t i = 0; i < list.size(); ++i) list[i] = input.ConsumeBool();
}

FormValues FuzzedForm(FuzzedDataProvider& input) {
  FormValues values = itemsmith::DefaultFormValues();
  values.itemId = NumberText(input);
  values.modelName = CodePageText(input.ConsumeRandomLengthString(16));
  values.view = NumberText(input);
  values.weight = NumberText(input);
  values.mainType = Select(input, itemsmith::MainTypeCatalog());
  // The subtype and location catalogs depend on the main type's index, which may be -1.
  values.subType = Select(input, itemsmith::SubtypeCatalogFor(values.mainType.index));
  values.location = Select(input, itemsmith::LocationCatalogFor(values.mainType.index));
  values.weaponLevel = NumberText(input);
  values.armorLevel = NumberText(input);
  values.buyPrice = NumberText(input);
  values.sellPrice = NumberText(input);
  values.equipLevelMin = NumberText(input);
  values.equipLevelMax = NumberText(input);
  values.slots = NumberText(input);
  values.attackRange = NumberText(input);
  values.useDelay = NumberText(input);
  values.itemName = CodePageText(input.ConsumeRandomLengthString(24));
  values.gender = input.ConsumeIntegralInRange(-1, 2);
  values.refineable = input.ConsumeBool();
  // The lists are sized to their catalogs before Check fills them.
  values.flags.assign(itemsmith::FlagCatalog().size(), false);
  values.trade.assign(itemsmith::TradeCatalog().size(), false);
  values.jobs.assign(itemsmith::JobCatalog().size(), false);
  Check(input, values.flags);
  Check(input, values.trade);
  Check(input, values.jobs);
  values.script = CodePageText(input.ConsumeRandomLengthString(64));
  // The description takes all remaining bytes, so it has to be drawn last.
  values.description = CodePageText(input.ConsumeRemainingBytesAsString());
  return values;
}

// The server's item database with this one entry as its body.
void LoadInItemDatabase(const FormValues& values, const std::string& entry) {
  // The entry follows "Body:" directly, so its own bytes must supply the line break and
  // indentation that make it a one-item sequence.
  const std::string document =
      "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:" + entry + "\r\n";
  YAML::Node root;
  try {
    root = YAML::Load(document);
  } catch (const YAML::Exception& e) {
    Broken("yaml-cpp", e.what(), document);
  }
  try {
    if (root["Header"]["Type"].as<std::string>() != "ITEM_DB")
      Broken("yaml-cpp", "header", document);
    const YAML::Node body = root["Body"];
    if (!body.IsSequence() || body.size() != 1) Broken("yaml-cpp", "not one item", document);
    const YAML::Node item = body[0];
    if (!item.IsMap()) Broken("yaml-cpp", "item is not a mapping", document);
    // The Id is checked as text and as a number, so the entry must write the form's digits
    // unchanged.
    if (item["Id"].as<std::string>() != values.itemId ||
        item["Id"].as<uint32_t>() != std::stoul(values.itemId)) {
      Broken("yaml-cpp", "Id", document);
    }
    // Numbers load as the decimal values written.
    for (const char* key : {"Buy", "Sell", "Weight", "View", "Range", "Slots", "EquipLevelMin",
                            "EquipLevelMax", "WeaponLevel", "ArmorLevel"}) {
      // Keys that are absent are not checked; a present value must read the same as a 32-bit
      // number and as the decimal parse of its text.
      if (item[key] && item[key].as<uint32_t>() != std::stoul(item[key].as<std::string>())) {
        Broken("yaml-cpp", key, document);
      }
    }
    // A missing AegisName throws in as() and reaches the catch below, just as an empty one fails
    // here.
    if (item["AegisName"].as<std::string>().empty()) Broken("yaml-cpp", "AegisName", document);
    if (!item["Name"].IsScalar()) Broken("yaml-cpp", "Name", document);
  } catch (const YAML::Exception& e) {
    Broken("yaml-cpp", e.what(), document);
  }
}

// The count hook fires every ten million instructions and raises a Lua error, so a record that
// loops forever fails through lua_pcall instead of hanging.
void StopRunaway(lua_State* state, lua_Debug*) { luaL_error(state, "too many instructions"); }

bool FieldHasType(lua_State* state, const char* key, int type) {
  lua_getfield(state, -1, key);
  const bool holds = lua_type(state, -1) == type;
  lua_pop(state, 1);
  return holds;
}

// The client's item table with this one record, run as the client runs the file.
void RunInItemTable(const FormValues& values, const std::string& record) {
  // The record sits inside a table constructor, so it must form a valid field of that table.
  const std::string chunk = "tbl = {" + record + "\r\n}\r\n";
  lua_State* state = luaL_newstate();
  if (state == nullptr) std::abort();
  lua_sethook(state, StopRunaway, LUA_MASKCOUNT, 10'000'000);
  // On a load or run error, the message sits on top of the stack.
  if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=itemInfo") != 0 ||
      lua_pcall(state, 0, 0, 0) != 0) {
    Broken("Lua", lua_tostring(state, -1), chunk);
  }
  lua_getglobal(state, "tbl");
  if (!lua_istable(state, -1)) Broken("Lua", "no table", chunk);
  int records = 0;
  lua_pushnil(state);
  while (lua_next(state, -2) != 0) {
    ++records;
    // Stack indices: the key is at -2 and the value at -1; the key must be the number parsed from
    // the form's identifier.
    if (lua_type(state, -2) != LUA_TNUMBER ||
        lua_tonumber(state, -2) != static_cast<lua_Number>(std::stoul(values.itemId)) ||
        !lua_istable(state, -1)) {
      Broken("Lua", "record key", chunk);
    }
    for (const char* key : {"unidentifiedDiSPlayName", "unidentifiedResourceName",
                            "identifiedDiSPlayName", "identifiedResourceName"}) {
      if (!FieldHasType(state, key, LUA_TSTRING)) Broken("Lua", key, chunk);
    }
    for (const char* key : {"slotCount", "ClassNum"}) {
      if (!FieldHasType(state, key, LUA_TNUMBER)) Broken("Lua", key, chunk);
    }
    lua_getfield(state, -1, "identifiedDescriptionName");
    if (!lua_istable(state, -1)) Broken("Lua", "identifiedDescriptionName", chunk);
    const size_t lines = lua_objlen(state, -1);
    for (size_t i = 1; i <= lines; ++i) {
      lua_rawgeti(state, -1, static_cast<int>(i));
      if (lua_type(state, -1) != LUA_TSTRING) Broken("Lua", "description line", chunk);
      lua_pop(state, 1);
    }
    // Both the description table and the record are popped so that only the key stays for the next
    // lua_next call.
    lua_pop(state, 2);
  }
  if (records != 1) Broken("Lua", "not one record", chunk);
  lua_close(state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const FormValues values = FuzzedForm(input);
  const std::string record = itemsmith::BuildClientEntry(values);
  const std::string entry = itemsmith::BuildServerEntry(values);
  // Only a pair that validation accepts is checked against the consumers; a rejected pair ends the
  // run.
  if (!itemsmith::ValidateEntryPair(values, record, entry).ok()) return 0;
  LoadInItemDatabase(values, entry);
  RunInItemTable(values, record);
  return 0;
}
