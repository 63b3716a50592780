/*
 * Tests CheckServerRules row by row. Each Case starts from fresh default form values, applies its
 * change, and compares the set of rule names in the warnings with the set it expects. The cases
 * are grouped into themed tables, which are joined once into the single list that both the per-row
 * test and the coverage test read. The coverage test walks ServerRules() and needs, for each row,
 * a case tagged with that row whose expected set contains it, so a row with no triggering case
 * fails. A last test checks the one-line summary built from two warnings.
 */
#include "validate/server_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "model/catalogs.h"
#include "platform/code_page.h"
#include "validate/server_rules_table.h"

namespace itemsmith {
namespace {

// Searches the catalog in order and returns the first entry whose code matches, together with its
// index. If nothing matches, it records a test failure and returns an empty Selection, so a
// misspelled code fails the case rather than silently passing.
Selection Pick(const Catalog& catalog, std::string_view code) {
  for (size_t i = 0; i < catalog.size(); ++i) {
    if (CatalogCode(catalog[i]) == code) return {static_cast<int>(i), catalog[i]};
  }
  ADD_FAILURE() << "no " << code;
  return {};
}

// Sets the main type, subtype and location together, because the subtype and location catalogs are
// looked up per main type. A case may still clear the location afterwards.
void MakeWeapon(FormValues& v, std::string_view subtype) {
  v.mainType = Pick(MainTypeCatalog(), "Weapon");
  v.subType = Pick(SubtypeCatalogFor(1), subtype);
  v.location = Pick(LocationCatalogFor(1), "Right_Hand");
}

// Clears every flag, then checks each flag whose serverLine is exactly the given text, so a case
// sees only that flag whatever the defaults hold. If no line matches, all flags end up cleared.
void CheckFlag(FormValues& v, std::string_view serverLine) {
  v.flags.assign(FlagCatalog().size(), false);
  for (size_t p = 0; p < FlagCatalog().size(); ++p) {
    if (FlagCatalog()[p].serverLine == serverLine) v.flags[p] = true;
  }
}

// Repeats one Chinese character in the code page. The name cases count it as two bytes, so 26
// copies give 52 bytes.
std::string Chinese(int count) {
  std::string name;
  for (int i = 0; i < count; ++i) name += Utf8ToCodePage("剑");
  return name;
}

void Edition(FormValues& v, ServerEdition edition) { v.settings.edition = edition; }

// Reduces a report to the set of its rule names, so the order of the warnings and repeated
// warnings of one rule do not affect the comparison.
std::set<std::string> Applied(const FormValues& v) {
  std::set<std::string> names;
  for (const ServerRuleWarning& w : CheckServerRules(v).warnings) names.emplace(w.rule);
  return names;
}

// One row of a table. The rule is matched by the coverage test, the name labels failures, change
// edits the default form, and expected is the exact set of rules that must fire. A passing case
// leaves its own rule out of expected, and a change may also trigger other rules.
struct Case {
  const char* rule;  // the row this case is about
  const char* name;
  std::function<void(FormValues&)> change;
  std::set<std::string> expected;
};

// Weapons only one gender may use.
std::vector<Case> GenderCases() {
  return {
      {"musical-male",
       "instrument for anyone",
       [](FormValues& v) { MakeWeapon(v, "Musical"); },
       {"musical-male"}},
      {"musical-male",
       "instrument for men",
       [](FormValues& v) {
         // With gender 1 the instrument draws no warning; the whip below is flagged with gender 1
         // and passes with gender 2.
         MakeWeapon(v, "Musical");
         v.gender = 1;
       },
       {}},
      {"whip-female",
       "whip for men",
       [](FormValues& v) {
         MakeWeapon(v, "Whip");
         v.gender = 1;
       },
       {"whip-female"}},
      {"whip-female",
       "whip for women",
       [](FormValues& v) {
         MakeWeapon(v, "Whip");
         v.gender = 2;
       },
       {}},
  };
}

// Worn items whose location makes the server load them as Etc.
std::vector<Case> TypeAndLocationCases() {
  return {
      {"shadow-location-not-shadowgear",
       "card in a shadow slot",
       [](FormValues& v) {
         // A card in a shadow slot is flagged; the next case shows that only the Shadowgear main
         // type in a shadow slot passes.
         v.mainType = Pick(MainTypeCatalog(), "Card");
         v.location = Pick(LocationCatalogFor(2), "Shadow_Weapon");
       },
       {"shadow-location-not-shadowgear"}},
      {"shadow-location-not-shadowgear",
       "shadow gear in a shadow slot",
       [](FormValues& v) {
         v.mainType = Pick(MainTypeCatalog(), "Shadowgear");
         v.location = Pick(LocationCatalogFor(3), "Shadow_Armor");
       },
       {}},
      {"worn-without-location",
       "armor with no location selected",
       [](FormValues& v) { v.location = {}; },
       {"worn-without-location"}},
  };
}

// Weapon, armor and equip levels.
std::vector<Case> LevelCases() {
  return {
      {"weapon-level-zero",
       "weapon level box empty",
       [](FormValues& v) {
         // An empty weapon level box counts as level zero. The next case, which keeps the default
         // level, passes.
         MakeWeapon(v, "1hSword");
         v.weaponLevel = "";
       },
       {"weapon-level-zero"}},
      {"weapon-level-zero", "weapon level 1", [](FormValues& v) { MakeWeapon(v, "1hSword"); }, {}},
      {"armor-level-zero",
       "armor level 0",
       [](FormValues& v) { v.armorLevel = "0"; },
       {"armor-level-zero"}},
      {"armor-level-zero",
       "armor level 0 on a card, which writes none",
       [](FormValues& v) {
         // A card writes no armor level, so a 0 in the box triggers nothing.
         v.mainType = Pick(MainTypeCatalog(), "Card");
         v.location = Pick(LocationCatalogFor(2), "Head_Top");
         v.armorLevel = "0";
       },
       {}},
      {"equip-level-min-above-275",
       "min 276, max not written",
       [](FormValues& v) { v.equipLevelMin = "276"; },
       {"equip-level-min-above-275"}},
      {"equip-level-max-above-275",
       "max 300 above min 280: capped, and not below the capped min",
       [](FormValues& v) {
         // The min of 280 is capped to 275 and the max of 300 is capped too. The max is then
         // compared with the capped min, so below-min does not fire.
         v.equipLevelMin = "280";
         v.equipLevelMax = "300";
       },
       {"equip-level-min-above-275", "equip-level-max-above-275"}},
      {"equip-level-max-below-min",
       "max 270 below min 280, which the server first caps to 275",
       [](FormValues& v) {
         // A max of 270 is below the raw min of 280 and also below the capped min of 275, so
         // below-min fires alongside the min rule.
         v.equipLevelMin = "280";
         v.equipLevelMax = "270";
       },
       {"equip-level-min-above-275", "equip-level-max-below-min"}},
      {"equip-level-max-above-275", "max 275", [](FormValues& v) { v.equipLevelMax = "275"; }, {}},
      {"equip-level-max-below-min",
       "max 10, min 20",
       [](FormValues& v) {
         v.equipLevelMin = "20";
         v.equipLevelMax = "10";
       },
       {"equip-level-max-below-min"}},
      {"equip-level-max-below-min",
       "max not written",
       [](FormValues& v) {
         // A max of 0 is not written, so there is no max that could fall below the min.
         v.equipLevelMin = "20";
         v.equipLevelMax = "0";
       },
       {}},
  };
}

// Weapon and armor levels above the edition's maximum: set to 0, then to 1.
std::vector<Case> EditionLevelCases() {
  // Each factory returns a change that sets one level together with the edition. This lets each
  // table line pair a level with an edition, and the passing and failing bounds sit side by side:
  // 6 and 5 for renewal weapons, 5 and 4 for pre-renewal weapons, 3 and 2 for renewal armor, 2 and
  // 1 for pre-renewal armor.
  const auto weapon = [](std::string level, ServerEdition edition) {
    return [level, edition](FormValues& v) {
      MakeWeapon(v, "1hSword");
      v.weaponLevel = CodePageText(level);
      Edition(v, edition);
    };
  };
  const auto armor = [](std::string level, ServerEdition edition) {
    return [level, edition](FormValues& v) {
      v.armorLevel = CodePageText(level);
      Edition(v, edition);
    };
  };
  constexpr ServerEdition kRe = ServerEdition::kRenewal;
  constexpr ServerEdition kPre = ServerEdition::kPreRenewal;
  return {
      {"weapon-level-above-5",
       "renewal weapon level 6",
       weapon("6", kRe),
       {"weapon-level-above-5"}},
      {"weapon-level-above-5", "renewal weapon level 5", weapon("5", kRe), {}},
      {"weapon-level-above-4",
       "pre-renewal weapon level 5",
       weapon("5", kPre),
       {"weapon-level-above-4"}},
      {"weapon-level-above-4", "pre-renewal weapon level 4", weapon("4", kPre), {}},
      {"armor-level-above-2", "renewal armor level 3", armor("3", kRe), {"armor-level-above-2"}},
      {"armor-level-above-2", "renewal armor level 2", armor("2", kRe), {}},
      {"armor-level-above-1",
       "pre-renewal armor level 2",
       armor("2", kPre),
       {"armor-level-above-1"}},
      {"armor-level-above-1", "pre-renewal armor level 1", armor("1", kPre), {}},
      {"weapon-level-above-5",
       "weapon level 9 on a weapon loaded as etc (no location)",
       [](FormValues& v) {
         // With the location cleared the weapon loads as Etc, so only worn-without-location fires
         // and the level 9 is not judged.
         MakeWeapon(v, "1hSword");
         v.location = {};
         v.weaponLevel = "9";
       },
       {"worn-without-location"}},
  };
}

// Range, prices, slots and the name: values the server limits or settles.
std::vector<Case> ValueCases() {
  return {
      {"range-not-weapon",
       "range on armor",
       [](FormValues& v) { v.attackRange = "3"; },
       {"range-not-weapon"}},
      {"range-not-weapon",
       "range on a weapon",
       [](FormValues& v) {
         // A bow with range 9 passes, because range is flagged only on items that are not weapons.
         MakeWeapon(v, "Bow");
         v.attackRange = "9";
       },
       {}},
      {"sell-above-buy",
       "sell just above buy x 75/124",
       [](FormValues& v) {
         // The bound is buy × 75 / 124. For a buy of 100 that is 7500 / 124 = 60.48, so a sell of
         // 61 is flagged and 60 is not.
         v.buyPrice = "100";
         v.sellPrice = "61";
       },
       {"sell-above-buy"}},
      {"sell-above-buy",
       "sell just below the bound",
       [](FormValues& v) {
         v.buyPrice = "100";
         v.sellPrice = "60";
       },
       {}},
      {"sell-above-buy",
       "sell alone, buy derived as twice",
       [](FormValues& v) {
         // With a buy of 0, the buy is taken as twice the sell, which is 1000. The bound is then
         // 1000 × 75 / 124 = 604.8, so a sell of 500 passes.
         v.buyPrice = "0";
         v.sellPrice = "500";
       },
       {}},
      {"slots-above-4", "5 slots", [](FormValues& v) { v.slots = "5"; }, {"slots-above-4"}},
      {"slots-above-4", "4 slots", [](FormValues& v) { v.slots = "4"; }, {}},
      {"name-over-49-bytes-splits-character",
       "26 Chinese characters, 52 bytes: byte 49 is the first half of the 25th",
       [](FormValues& v) { v.itemName = CodePageText(Chinese(26)); },
       {"name-over-49-bytes-splits-character"}},
      {"name-over-49-bytes",
       "a letter, then 25 Chinese characters: the cut falls between two",
       [](FormValues& v) { v.itemName = CodePageText("a" + Chinese(25)); },
       {"name-over-49-bytes"}},
      {"name-over-49-bytes",
       "50 letters and outer blanks",
       [](FormValues& v) { v.itemName = CodePageText("  " + std::string(50, 'a') + "  "); },
       {"name-over-49-bytes"}},
      {"name-over-49-bytes",
       "49 letters and outer blanks",
       [](FormValues& v) { v.itemName = CodePageText("  " + std::string(49, 'a') + "  "); },
       {}},
      {"name-over-49-bytes-splits-character",
       "24 Chinese characters, 48 bytes",
       [](FormValues& v) { v.itemName = CodePageText(Chinese(24)); },
       {}},
      {"buy-above-max-zeny",
       "buy 2147483648",
       [](FormValues& v) { v.buyPrice = "2147483648"; },
       {"buy-above-max-zeny"}},
      {"buy-above-max-zeny",
       "buy 2147483647",
       [](FormValues& v) { v.buyPrice = "2147483647"; },
       {}},
      {"sell-above-max-zeny",
       "sell 4294967295 and buy above it once capped: no money making",
       [](FormValues& v) {
         // Both prices break their zeny maximum, and the prices as capped still trip
         // sell-above-buy, so three rules fire.
         v.buyPrice = "4294967295";
         v.sellPrice = "4294967295";
       },
       {"buy-above-max-zeny", "sell-above-max-zeny", "sell-above-buy"}},
      {"range-above-area-size",
       "range 15 on a bow",
       [](FormValues& v) {
         // Range 15 is flagged and the next case's 14 passes, which places the area-size limit at
         // 14.
         MakeWeapon(v, "Bow");
         v.attackRange = "15";
       },
       {"range-above-area-size"}},
      {"range-above-area-size",
       "range 14 on a bow",
       [](FormValues& v) {
         MakeWeapon(v, "Bow");
         v.attackRange = "14";
       },
       {}},
  };
}

// Flags that items which do not stack may not carry.
std::vector<Case> FlagCases() {
  return {
      {"buyingstore-not-stackable",
       "buying store on armor",
       [](FormValues& v) { CheckFlag(v, "BuyingStore: true"); },
       {"buyingstore-not-stackable"}},
      {"buyingstore-not-stackable",
       "buying store on an etc item",
       [](FormValues& v) {
         // An Etc item with no location may carry BuyingStore, while the armor case above is
         // flagged.
         v.mainType = Pick(MainTypeCatalog(), "Etc");
         v.location = {};
         CheckFlag(v, "BuyingStore: true");
       },
       {}},
      {"uniqueid-not-stackable",
       "unique id on a weapon",
       [](FormValues& v) {
         MakeWeapon(v, "Dagger");
         CheckFlag(v, "UniqueId: true");
       },
       {"uniqueid-not-stackable"}},
      {"uniqueid-not-stackable",
       "unique id on a card in a shadow slot, loaded as etc",
       [](FormValues& v) {
         // The card in a shadow slot loads as Etc, so only the shadow-location rule fires and the
         // UniqueId rule does not.
         v.mainType = Pick(MainTypeCatalog(), "Card");
         v.location = Pick(LocationCatalogFor(2), "Shadow_Shoes");
         CheckFlag(v, "UniqueId: true");
       },
       {"shadow-location-not-shadowgear"}},
  };
}

// Every table, built once.
const std::vector<Case>& Cases() {
  // Built once in a function-local static. The tables are appended in the listed order.
  static const std::vector<Case> cases = [] {
    std::vector<Case> all;
    for (auto table : {GenderCases, TypeAndLocationCases, LevelCases, EditionLevelCases, ValueCases,
                       FlagCases}) {
      std::vector<Case> some = table();
      all.insert(all.end(), some.begin(), some.end());
    }
    return all;
  }();
  return cases;
}

// The defaults must trigger no rule. Each case then starts from new defaults, so no change carries
// over to the next case.
TEST(ServerRules, EachRowAppliesExactlyWhenItShould) {
  EXPECT_TRUE(Applied(DefaultFormValues()).empty());
  for (const Case& c : Cases()) {
    FormValues v = DefaultFormValues();
    c.change(v);
    EXPECT_EQ(Applied(v), c.expected) << c.rule << ": " << c.name;
  }
}

// Only a case tagged with the row whose expected set contains that row counts as coverage; a case
// that merely passes the row does not.
TEST(ServerRules, EveryRowHasACaseThatTriggersIt) {
  for (const ServerRule& rule : ServerRules()) {
    const bool covered = std::any_of(Cases().begin(), Cases().end(), [&](const Case& c) {
      return c.rule == rule.name && c.expected.count(std::string(rule.name)) != 0;
    });
    EXPECT_TRUE(covered) << rule.name;
  }
}

// Slots 9 and range 2 on the default form give exactly two warnings. The summary must state the
// count, contain each warning's text and stay on one line, and the defaults must give an empty
// summary.
TEST(ServerRules, SummaryIsOneLineNamingEveryChangeAndReason) {
  FormValues v = DefaultFormValues();
  v.slots = "9";
  v.attackRange = "2";
  const ServerRuleReport report = CheckServerRules(v);
  ASSERT_EQ(report.warnings.size(), 2u);
  const std::string summary = report.summary;
  EXPECT_NE(summary.find("2 处"), std::string::npos) << summary;
  for (const ServerRuleWarning& w : report.warnings) {
    EXPECT_NE(report.summary.find(w.text), std::string::npos) << w.text;
  }
  EXPECT_NE(summary.find("卡槽数（Slots）改为 4：最多 4 个卡槽"), std::string::npos) << summary;
  EXPECT_EQ(report.summary.find('\n'), std::string::npos);
  EXPECT_TRUE(CheckServerRules(DefaultFormValues()).summary.empty());
}

}  // namespace
}  // namespace itemsmith
