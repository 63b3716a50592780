/*
 * Runs Lua item-table loaders against client records built from form values and checks the
 * verdicts that come back. Records turns identifiers into one records text plus a parallel list of
 * ExpectedClientItem. RunLoader hands both to RunClientLoader together with the table name and the
 * number of the loader's first line. A verdict's status says whether each item reached AddItem and
 * AddItemIdentifiedDesc with its recorded names, resource names, slot count, view and description
 * lines, and its item names the identifier at fault when there is one. ClientLoaderBatch does the
 * same work incrementally, one Add per record and a closing Finish.
 */
#include "validate/client_loader_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "entries/client_entry.h"
#include "entries/client_key_spelling.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/client_loader_text.h"

namespace itemsmith {
namespace {

std::string Utf8(const Status& s) { return s.message(); }

// The loader of the client's item table, in the shape the client ships it.
const std::string kClientLoader = "\n" + ClientLoaderText("tbl", "\n");

// The same with `function main()`, optional registrations, a helper and extra lines.
constexpr const char* kExtendedLoader = R"(
local function IdLine(ItemID) return "^0000CCItem ID:^000000 " .. ItemID end
function main()
  for ItemID, DESC in pairs(tbl) do
    result, msg = AddItem(ItemID, DESC.unidentifiedDisplayName, DESC.unidentifiedResourceName, DESC.identifiedDisplayName, DESC.identifiedResourceName, DESC.slotCount, DESC.ClassNum)
    if not result == true then return false, msg end
    for k, v in pairs(DESC.unidentifiedDescriptionName) do
      AddItemUnidentifiedDesc(ItemID, v)
    end
    if DisplayItemID == nil then AddItemIdentifiedDesc(ItemID, IdLine(ItemID)) end
    for k, v in pairs(DESC.identifiedDescriptionName) do
      result, msg = AddItemIdentifiedDesc(ItemID, v)
      if not result == true then return false, msg end
    end
    AddItemIdentifiedDesc(ItemID, string.format("%s", "____"))
    if nil ~= DESC.EffectID then AddItemEffectInfo(ItemID, DESC.EffectID) end
    result, msg = AddItemIsCostume(ItemID, DESC.costume or false)
    if not result then return false, msg end
    if nil ~= DESC.PackageID then AddItemPackageID(ItemID, DESC.PackageID) end
    print("registered", ItemID)
  end
  return true, "good"
end
)";

constexpr const char* kServerLoader = R"(
function main_server()
  for ItemID, DESC in pairs(tbl) do
    result, msg = AddItem(ItemID, DESC.identifiedDisplayName, DESC.slotCount)
    if not result == true then return false, msg end
  end
  return true, "good"
end
)";

// A loader whose loop over the items runs `body`.
std::string LoaderWith(const std::string& body) {
  // The loop body starts on the loader's third line, so an error in the body's first line is
  // reported as firstLine + 2.
  return "main = function()\n  for ItemID, DESC in pairs(tbl) do\n" + body +
         "\n  end\n  return true, 'good'\nend\n";
}
// kAddItem registers only the names, slot count and view, while kRegister also hands over the
// identified description that each record built by Item carries.
constexpr const char* kAddItem =
    "AddItem(ItemID, DESC.unidentifiedDisplayName, DESC.unidentifiedResourceName, "
    "DESC.identifiedDisplayName, DESC.identifiedResourceName, DESC.slotCount, DESC.ClassNum)\n";
// AddItem and the identified description, all a record of the form needs.
constexpr const char* kRegister =
    "AddItem(ItemID, DESC.unidentifiedDisplayName, DESC.unidentifiedResourceName, "
    "DESC.identifiedDisplayName, DESC.identifiedResourceName, DESC.slotCount, DESC.ClassNum)\n"
    "for k, v in pairs(DESC.identifiedDescriptionName) do AddItemIdentifiedDesc(ItemID, v) end\n";

// Items differ only by identifier. Slots 2 and view 17 differ from each other, so a loader that
// passes one for the other is caught. The three-line description with a quoted middle line checks
// both order and quoting.
FormValues Item(const std::string& id, ClientKeySpelling keys) {
  FormValues values = DefaultFormValues();
  values.itemId = CodePageText(id);
  values.itemName = CodePageText("Potion " + id);
  values.modelName = CodePageText("potion_" + id);
  values.slots = "2";
  values.view = "17";
  values.description = "first line\r\nsecond \"line\"\r\nthird line";
  values.settings.clientKeys = keys;
  return values;
}

// records is the concatenated text, and expected holds one entry per record in the same order.
struct Batch {
  std::string records;
  std::vector<ExpectedClientItem> expected;
};

// The default is kDisplayName, the spelling kClientLoader reads.
Batch Records(std::initializer_list<const char*> ids,
              ClientKeySpelling keys = ClientKeySpelling::kDisplayName) {
  Batch batch;
  for (const char* id : ids) {
    const FormValues values = Item(id, keys);
    batch.records += BuildClientEntry(values);
    batch.expected.push_back(*ExpectedClientItemOf(values));
  }
  return batch;
}

// firstLine is the number the loader's first line gets in messages.
LoaderVerdict RunLoader(const std::string& loader, const Batch& batch, int firstLine = 1) {
  return RunClientLoader({"tbl", loader, firstLine}, batch.records, batch.expected);
}

TEST(ClientLoaderRun, TheMisspelledKeysReachAddItemAsNil) {
  // Written with the form's spelling, the client's loader hands AddItem nil names.
  const Batch form = Records({"501"}, ClientKeySpelling::kFormSpelling);
  // Form-spelled keys meet a loader that reads display names, so AddItem gets nil as its second
  // argument. The refusal is kInvalidEntry, blames item 501 and mentions key names.
  const LoaderVerdict refused = RunLoader(kClientLoader, form);
  ASSERT_FALSE(refused.status.ok());
  EXPECT_EQ(refused.status.code(), make_error_code(ToolError::kInvalidEntry));
  EXPECT_EQ(refused.item, 501u);
  const std::string message = Utf8(refused.status);
  EXPECT_NE(message.find("物品 501"), std::string::npos) << message;
  EXPECT_NE(message.find("AddItem 的第 2 个参数应为字符串，收到 nil"), std::string::npos)
      << message;
  EXPECT_NE(message.find("键名"), std::string::npos) << message;
  // A loader that ignores AddItem's answer and carries on is refused alike.
  const LoaderVerdict ignored = RunLoader(LoaderWith(kRegister), form);
  EXPECT_EQ(ignored.item, 501u);
  EXPECT_NE(Utf8(ignored.status).find("收到 nil"), std::string::npos) << Utf8(ignored.status);

  // With the spelling the loader reads, every name arrives.
  const ClientKeySpelling found =
      ResolveClientKeySpelling(ClientKeySpelling::kFollowFile, kClientLoader, "");
  ASSERT_EQ(found, ClientKeySpelling::kDisplayName);
  const LoaderVerdict passed = RunLoader(kClientLoader, Records({"501"}, found));
  EXPECT_TRUE(passed.status.ok()) << Utf8(passed.status);
}

TEST(ClientLoaderRun, LoadersOfEveryShapeReadTheNewRecords) {
  const struct {
    const char* name;
    std::string loader;
    ClientKeySpelling keys;
  } cases[] = {
      {"main = function()", kClientLoader, ClientKeySpelling::kDisplayName},
      {"function main() with optional registrations", kExtendedLoader,
       ClientKeySpelling::kDisplayName},
      {"main_server alone", kServerLoader, ClientKeySpelling::kDisplayName},
      {"both: main is the client's", std::string(kServerLoader) + kClientLoader,
       ClientKeySpelling::kDisplayName},
      {"a loader of the form's spelling",
       LoaderWith("AddItem(ItemID, DESC.unidentifiedDiSPlayName, DESC.unidentifiedResourceName, "
                  "DESC.identifiedDiSPlayName, DESC.identifiedResourceName, DESC.slotCount, "
                  "DESC.ClassNum)\nfor k, v in ipairs(DESC.identifiedDescriptionName) do "
                  "AddItemIdentifiedDesc(ItemID, v) end"),
       ClientKeySpelling::kFormSpelling},
  };
  for (const auto& c : cases) {
    // Three identifiers of different lengths go through each shape, including main_server, which
    // passes AddItem only the identified name and the slot count.
    const LoaderVerdict verdict = RunLoader(c.loader, Records({"501", "2000002", "7"}, c.keys));
    EXPECT_TRUE(verdict.status.ok()) << c.name << ": " << Utf8(verdict.status);
  }
}

TEST(ClientLoaderRun, LoadersThatFailOrMissAnItemAreRefusedNamingIt) {
  const struct {
    const char* name;
    std::string loader;
    const char* says;
    // nullopt when the failure belongs to no single item, such as the instruction limit or a
    // missing entry function.
    std::optional<std::uint32_t> item;
  } cases[] = {
      {"a Lua error", LoaderWith(std::string(kRegister) + "AddItemFancy(ItemID)"),
       "main 在处理物品 501 时出错：“loader:5: attempt to call global 'AddItemFancy'", 501},
      {"a function no stand-in stands for",
       LoaderWith(std::string(kRegister) + "AddItemFancy(ItemID)"), "本工具不认识的函数", 501},
      {"an answer of false",
       LoaderWith(std::string(kRegister) + "if ItemID == 501 then return false, 'no room' end"),
       "main 在处理物品 501 时没有返回 true：“no room”", 501},
      {"an answer of nothing",
       LoaderWith(std::string(kRegister) + "if ItemID == 501 then return end"),
       "main 在处理物品 501 时没有返回 true。", 501},
      {"an error that is no text", LoaderWith(std::string(kRegister) + "error({})"),
       "main 在处理物品 501 时出错（错误值不是字符串）", 501},
      {"a loop without end", LoaderWith("while true do end"), "超出了指令上限", std::nullopt},
      {"a loop that catches the bound",
       LoaderWith("while true do pcall(function() while true do end end) end"), "超出了指令上限",
       std::nullopt},
      {"an item left out",
       LoaderWith(std::string("if ItemID ~= 501 then ") + kAddItem +
                  " for k, v in pairs(DESC.identifiedDescriptionName) do "
                  "AddItemIdentifiedDesc(ItemID, v) end end"),
       "物品 501 没有经 AddItem 登记", 501},
      {"names swapped",
       LoaderWith("AddItem(ItemID, DESC.unidentifiedResourceName, DESC.unidentifiedDisplayName, "
                  "DESC.identifiedDisplayName, DESC.identifiedResourceName, DESC.slotCount, "
                  "DESC.ClassNum)"),
       "物品 501 的未鉴定名称：载入函数交出 “potion_501”，记录为 “Potion 501”", 501},
      {"a view read from the slot count",
       LoaderWith("AddItem(ItemID, DESC.unidentifiedDisplayName, DESC.unidentifiedResourceName, "
                  "DESC.identifiedDisplayName, DESC.identifiedResourceName, DESC.slotCount, "
                  "DESC.slotCount)"),
       "物品 501 的外观（ClassNum）：载入函数交出 2，记录为 17", 501},
      {"description lines out of order",
       LoaderWith(std::string(kAddItem) +
                  "local lines = DESC.identifiedDescriptionName\n"
                  "for i = #lines, 1, -1 do AddItemIdentifiedDesc(ItemID, lines[i]) end"),
       "物品 501 的已鉴定说明第 2 行 “second \"line\"”没有按顺序交给 AddItemIdentifiedDesc", 501},
      {"a slot count of the wrong kind",
       LoaderWith("AddItem(ItemID, DESC.unidentifiedDisplayName, DESC.unidentifiedResourceName, "
                  "DESC.identifiedDisplayName, DESC.identifiedResourceName, '1', DESC.ClassNum)"),
       "物品 501：AddItem 的第 6 个参数应为数字，收到 string", 501},
      {"no entry function", "function helper() end", "没有 main 或 main_server", std::nullopt},
  };
  for (const auto& c : cases) {
    const LoaderVerdict verdict = RunLoader(c.loader, Records({"501"}));
    ASSERT_FALSE(verdict.status.ok()) << c.name;
    EXPECT_NE(Utf8(verdict.status).find(c.says), std::string::npos)
        << c.name << ": " << Utf8(verdict.status);
    EXPECT_EQ(verdict.item, c.item) << c.name;
  }
  // No verdict on the records: no entry function, or one the tool cannot stand in for.
  EXPECT_EQ(RunLoader("x = 1", Records({"501"})).status.code(),
            make_error_code(ToolError::kNotFound));
  // The unknown-function loader also blames item 501 in the table above, so a status can carry an
  // item and still be kNotFound.
  EXPECT_EQ(RunLoader(LoaderWith(std::string(kRegister) + "AddItemFancy(ItemID)"), Records({"501"}))
                .status.code(),
            make_error_code(ToolError::kNotFound));
}

TEST(ClientLoaderRun, TheSandboxReachesNoFileOrProcess) {
  for (const char* call :
       {"io.open('/etc/passwd')", "os.exit(1)", "dofile('/etc/passwd')", "require('io')",
        "loadfile('/etc/passwd')", "assert(loadstring(string.char(27) .. 'LuaQ'))()"}) {
    // Each call follows a registration, and each must end the run with a failed status reported as
    // an error.
    const LoaderVerdict verdict =
        RunLoader(LoaderWith(std::string(kAddItem) + call), Records({"501"}));
    ASSERT_FALSE(verdict.status.ok()) << call;
    EXPECT_NE(Utf8(verdict.status).find("出错"), std::string::npos) << call;
  }
}

TEST(ClientLoaderRun, MessagesQuoteBoundedTextAndCountTheFilesLines) {
  const std::string longMessage(500, 'x');
  const LoaderVerdict verdict = RunLoader(
      LoaderWith(std::string(kAddItem) + "error('" + longMessage + "')"), Records({"501"}), 100);
  const std::string message = Utf8(verdict.status);
  EXPECT_NE(message.find("loader:103:"), std::string::npos) << message;
  EXPECT_EQ(message.find(std::string(100, 'x')), std::string::npos) << message;
  // A trailer that starts before the table's closing brace, as the file's does.
  const std::string trailer = "\r\n-- last record above\r\n}\r\n" + LoaderWith("error('x')");
  // The trailer's lines are an empty one, the comment, the brace, main, the for and then
  // error('x'), so error is the sixth line: 10 + 5 = 15.
  const std::string fromBrace = Utf8(RunLoader(trailer, Records({"501"}), 10).status);
  EXPECT_NE(fromBrace.find("loader:15:"), std::string::npos) << fromBrace;
  // A loader that begins with the table's closing brace still runs and passes.
  EXPECT_TRUE(RunLoader("\n}\n" + std::string(kClientLoader), Records({"501"})).status.ok());
  // A loader that does not compile is named by its line too.
  const std::string broken = Utf8(RunLoader("\nmain = function(", Records({"501"}), 50).status);
  EXPECT_NE(broken.find("表之后的载入代码运行出错：“loader:51:"), std::string::npos) << broken;
}

TEST(ClientLoaderRun, TheTableNameMustBeALuaName) {
  // An empty name, a leading digit, a keyword, a dotted path and trailing code are all refused as
  // kInvalidInput.
  for (const char* name : {"", "1tbl", "end", "tbl.x", "tbl = {} --"}) {
    const Batch batch = Records({"501"});
    const LoaderVerdict verdict =
        RunClientLoader({name, kClientLoader, 1}, batch.records, batch.expected);
    EXPECT_EQ(verdict.status.code(), make_error_code(ToolError::kInvalidInput)) << name;
  }
}

// Loaders made of random Lua statements: every run answers, none crashes or runs on.
TEST(ClientLoaderRun, ArbitraryLoadersGetAnAnswer) {
  // The pool mixes unbalanced blocks, endless loops (one under pcall, one in a coroutine, one
  // through loadstring), large allocations, calls with wrong arguments, a self-recursive __index,
  // a recursive main() and a lone parenthesis.
  static constexpr const char* kStatements[] = {
      "for ItemID, DESC in pairs(tbl) do ",
      "AddItem(ItemID, DESC.unidentifiedDisplayName, DESC.unidentifiedResourceName, "
      "DESC.identifiedDisplayName, DESC.identifiedResourceName, DESC.slotCount, DESC.ClassNum) ",
      "for k, v in pairs(DESC.identifiedDescriptionName) do AddItemIdentifiedDesc(ItemID, v) end ",
      "end ",
      "do ",
      "while true do end ",
      "pcall(function() while true do end end) ",
      "local s = string.rep('x', 1e8) ",
      "local t = {} for i = 1, 1e7 do t[i] = i end ",
      "error({}) ",
      "return true, 'good' ",
      "return false, 'm' ",
      "return ",
      "tbl = nil ",
      "main() ",
      "AddItem(1, nil) ",
      "AddItemIdentifiedDesc(501, 'x') ",
      "AddItemIsCostume(501, 1) ",
      "setmetatable(_G, {__index = function(t, k) return t[k] end}) ",
      "coroutine.wrap(function() while true do end end)() ",
      "loadstring('while true do end')() ",
      "(",
  };
  // A fixed seed gives the same 120 loaders on each run. The state wraps in 32 bits, and next
  // returns its upper 16 bits.
  std::uint32_t seed = 2024;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  const Batch batch = Records({"501", "502"});
  for (int round = 0; round < 120; ++round) {
    std::string loader = "main = function() ";
    // Zero to seven statements per round.
    for (unsigned n = next() % 8; n > 0; --n) {
      loader += kStatements[next() % std::size(kStatements)];
    }
    // Rounds 0, 3, 6 and so on leave main unclosed unless a chosen "end " closes it, so compile
    // failures are part of the mix.
    loader += round % 3 == 0 ? "" : " end";
    const LoaderVerdict verdict = RunLoader(loader, batch);
    // A run may pass or fail. Finishing the loop shows each run returned, and a failure must
    // explain itself.
    if (verdict.status.ok()) continue;
    EXPECT_FALSE(verdict.status.message().empty()) << loader;
  }
}

TEST(ClientLoaderRun, ABatchRunsInChunksAndNamesTheItemAtFault) {
  ClientLoaderBatch batch({"tbl", kClientLoader, 1});
  ClientLoaderBatch failing(
      {"tbl",
       LoaderWith(std::string(kRegister) + "if ItemID == 2001100 then return false, 'x' end"), 1});
  std::vector<LoaderVerdict> verdicts;
  std::vector<LoaderVerdict> failures;
  // Identifiers 2000000 to 2002499 go through two batches, the plain client loader and one that
  // returns false for 2001100.
  for (int n = 0; n < 2500; ++n) {
    const FormValues values = Item(std::to_string(2000000 + n), ClientKeySpelling::kDisplayName);
    const std::string record = BuildClientEntry(values);
    verdicts.push_back(batch.Add(*ExpectedClientItemOf(values), record));
    failures.push_back(failing.Add(*ExpectedClientItemOf(values), record));
  }
  verdicts.push_back(batch.Finish());
  failures.push_back(failing.Finish());
  for (const LoaderVerdict& verdict : verdicts) EXPECT_TRUE(verdict.status.ok());
  // The second chunk (items 1024 to 2047) holds the item at fault.
  for (size_t i = 0; i < failures.size(); ++i) {
    EXPECT_EQ(failures[i].status.ok(), i != 2047) << i;
  }
  EXPECT_EQ(failures[2047].item, 2001100u);
}

}  // namespace
}  // namespace itemsmith
