/*
 * Tests the default form values, the table that binds each named control to one FormValues field,
 * SelectMainType, and FieldUpdates. FieldUpdates is a list of text assignments and check marks,
 * given by member pointer, that ApplyFieldUpdates applies in order and ShowsFieldUpdates compares
 * against a form. Texts are held in the code page, so expectations are written in UTF-8 and
 * converted with Utf8ToCodePage.
 */
#include "model/form_values.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/control_names.h"
#include "model/field_updates.h"
#include "model/form_controls.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

namespace c = controls;

TEST(FormValues, DefaultsAreTheLaidOutForm) {
  const FormValues v = DefaultFormValues();
  EXPECT_EQ(v.serverFilePath, "");
  EXPECT_EQ(v.clientFilePath, "");
  EXPECT_EQ(v.itemId, "2000001");
  EXPECT_EQ(v.modelName, "\xBB\xE7\xB0\xFA");
  EXPECT_EQ(v.view, "0");
  EXPECT_EQ(v.weight, "0");
  EXPECT_EQ(v.weaponLevel, "1");
  EXPECT_EQ(v.armorLevel, "1");
  EXPECT_EQ(v.buyPrice, "10000");
  EXPECT_EQ(v.sellPrice, "0");
  EXPECT_EQ(v.equipLevelMin, "0");
  EXPECT_EQ(v.equipLevelMax, "0");
  EXPECT_EQ(v.slots, "1");
  EXPECT_EQ(v.attackRange, "0");
  EXPECT_EQ(v.useDelay, "100");
  // Form texts are code-page bytes, so the UTF-8 expectation is converted before the comparison.
  EXPECT_EQ(v.itemName, Utf8ToCodePage("测试道具"));
  EXPECT_EQ(v.idStep, "1");
  EXPECT_EQ(v.sampleLine, Utf8ToCodePage("White_Rabbit--1656--[时装]小白兔"));
  EXPECT_EQ(v.samplePattern, "^(.*?)--(.*?)--(.*?)$");
  EXPECT_EQ(v.script, "    Script: |\r\n      bonus bMaxHP,1000;\r\n      bonus bMaxSP,1000;\r\n");
  EXPECT_EQ(v.description, Utf8ToCodePage("简朴美丽的发冠.\r\nMaxHP +1000\r\nMaxSP +1000"));
  EXPECT_EQ(v.gender, 0);
  EXPECT_TRUE(v.refineable);
  EXPECT_FALSE(v.autoIncrement);
  EXPECT_FALSE(v.alwaysOnTop);
  // The check lists have fixed lengths of 24, 7 and 9 entries, all unchecked at start-up.
  EXPECT_EQ(v.jobs, std::vector<bool>(24, false));
  EXPECT_EQ(v.flags, std::vector<bool>(7, false));
  EXPECT_EQ(v.trade, std::vector<bool>(9, false));
}

TEST(FormValues, DefaultsHaveTheStartUpLists) {
  const FormValues v = DefaultFormValues();
  EXPECT_EQ(v.mainType.index, 0);
  EXPECT_EQ(v.mainType.text, Utf8ToCodePage("Armor|防具"));
  // Armor has no subtype list, so the subtype is -1 with empty text, while its location list
  // starts at Head_Top.
  EXPECT_EQ(v.subType.index, -1);
  EXPECT_EQ(v.subType.text, "");
  EXPECT_EQ(v.location.index, 0);
  EXPECT_EQ(v.location.text, Utf8ToCodePage("Head_Top|头上"));
}

// The window's design-time lists, which start-up replaces: the main types with their
// own fourth label, the genders.
TEST(FormValues, TableHoldsTheDesignTimeLists) {
  const FormControl* mainType = FindFormControl(c::kMainType);
  ASSERT_NE(mainType, nullptr);
  ASSERT_EQ(mainType->items.size(), 8u);
  EXPECT_EQ(mainType->items[3], Utf8ToCodePage("Shadowgear|影子装备"));
  const FormControl* gender = FindFormControl(c::kGender);
  ASSERT_NE(gender, nullptr);
  ASSERT_EQ(gender->items.size(), 3u);
  EXPECT_EQ(gender->items[2], Utf8ToCodePage("女"));
}

// Each row names a control and a field of its own: two rows on one field would leave
// a control unbound and another bound twice.
TEST(FormValues, TableNamesEachControlAndFieldOnce) {
  // Each name is inserted once. Looking up a row by its name and by its field must both return
  // that same row's address, which catches two rows sharing a field.
  std::set<std::string_view> names;
  for (const FormControl& control : FormControls()) {
    SCOPED_TRACE(std::string(control.name));
    EXPECT_TRUE(names.insert(control.name).second);
    EXPECT_EQ(FindFormControl(control.name), &control);
    EXPECT_EQ(FindFormControl(control.field), &control);
  }
  // 31 controls hold values. The tabs control has no field, so the lookup does not find it.
  EXPECT_EQ(names.size(), 31u);
  EXPECT_EQ(FindFormControl("missing"), nullptr);
  EXPECT_EQ(FindFormControl(c::kTabs), nullptr);  // holds no value
}

TEST(FormValues, MainTypeChoiceSelectsTheFirstOfItsLists) {
  struct Case {
    int position;
    const char* mainType;  // "" for none
    const char* firstSubtype;
    const char* firstLocation;
  };
  const Case cases[] = {
      {1, "Weapon|武器", "1hSword|单手剑", "Right_Hand|右手武器"},
      {2, "Card|卡片", "", "Head_Top|头上"},
      {3, "Shadowgear|暗影装备", "", "Shadow_Weapon|影子武器"},  // not the design-time label
      {5, "Etc|其他", "", ""},
      {7, "Usable|可用", "", ""},
      {0, "Armor|防具", "", "Head_Top|头上"},
      {-1, "", "", ""},
      {8, "", "", ""},  // past the list: nothing selected
  };
  // One form is reused across all cases, so each selection must replace the lists left by the
  // previous one. For example, -1 after Armor clears all three.
  FormValues v = DefaultFormValues();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.position);
    SelectMainType(v, k.position);
    // An empty expected text means no selection (-1). Otherwise the main type stands at the given
    // position and its lists at 0; for example, Card gives subtype -1 and location 0.
    const auto index = [](const char* text, int position) { return *text ? position : -1; };
    EXPECT_EQ(v.mainType.index, index(k.mainType, k.position));
    EXPECT_EQ(v.mainType.text, Utf8ToCodePage(k.mainType));
    EXPECT_EQ(v.subType.index, index(k.firstSubtype, 0));
    EXPECT_EQ(v.subType.text, Utf8ToCodePage(k.firstSubtype));
    EXPECT_EQ(v.location.index, index(k.firstLocation, 0));
    EXPECT_EQ(v.location.text, Utf8ToCodePage(k.firstLocation));
  }
}

TEST(FieldUpdates, SetTextsInOrderAndCheckItemsInsideTheList) {
  FormValues v = DefaultFormValues();
  v.jobs[5] = true;
  FieldUpdates updates;
  updates.texts = {{&FormValues::itemId, CodePageText("7")},
                   {&FormValues::view, CodePageText("1")},
                   {&FormValues::view, CodePageText("2")}};
  // Positions 24 and -1 lie outside the 24-entry jobs list, and trade 0 is set twice to show that
  // a repeat is harmless.
  updates.checkedItems = {{&FormValues::jobs, 3},  {&FormValues::jobs, 23},
                          {&FormValues::jobs, 24}, {&FormValues::jobs, -1},
                          {&FormValues::trade, 0}, {&FormValues::trade, 0}};
  // The form does not yet show the updates, because its itemId is still the default.
  EXPECT_FALSE(ShowsFieldUpdates(v, updates));
  ApplyFieldUpdates(updates, v);

  EXPECT_EQ(v.itemId, "7");
  EXPECT_EQ(v.view, "2");  // the later update wins
  std::vector<bool> jobs(24, false);
  jobs[3] = jobs[23] = true;
  jobs[5] = true;           // nothing is unchecked
  EXPECT_EQ(v.jobs, jobs);  // positions outside the list changed nothing
  std::vector<bool> trade(9, false);
  trade[0] = true;
  EXPECT_EQ(v.trade, trade);
  EXPECT_EQ(v.flags, std::vector<bool>(7, false));
  EXPECT_EQ(v.weight, "0");  // untouched
}

TEST(FieldUpdates, ShowsWhetherTheFormHoldsEveryText) {
  FormValues v = DefaultFormValues();
  FieldUpdates updates;
  EXPECT_TRUE(updates.empty());
  // Empty updates are trivially shown. Changing view breaks this, and applying the same updates
  // restores it.
  EXPECT_TRUE(ShowsFieldUpdates(v, updates));
  updates.texts = {{&FormValues::itemId, CodePageText("2000001")},
                   {&FormValues::view, CodePageText("0")}};
  EXPECT_TRUE(ShowsFieldUpdates(v, updates));
  v.view = "3";
  EXPECT_FALSE(ShowsFieldUpdates(v, updates));
  ApplyFieldUpdates(updates, v);
  EXPECT_TRUE(ShowsFieldUpdates(v, updates));
}

TEST(FieldUpdates, ExtractedGroupsFillModelViewAndNameInOrder) {
  const ExtractedFields fields{3, CodePageText("M"), CodePageText("V"), CodePageText("N")};
  // groupCount limits how many of M, V and N are added, in that order. For example, 2 sets the
  // model and the view and leaves the name alone; itemId is never touched.
  for (int groups = 0; groups <= 3; ++groups) {
    SCOPED_TRACE(groups);
    ExtractedFields some = fields;
    some.groupCount = groups;
    FieldUpdates updates;
    AddExtracted(some, updates);
    FormValues v = DefaultFormValues();
    const FormValues before = v;
    ApplyFieldUpdates(updates, v);
    EXPECT_EQ(updates.texts.size(), static_cast<size_t>(groups));
    EXPECT_EQ(v.modelName, groups > 0 ? CodePageText("M") : before.modelName);
    EXPECT_EQ(v.view, groups > 1 ? CodePageText("V") : before.view);
    EXPECT_EQ(v.itemName, groups > 2 ? CodePageText("N") : before.itemName);
    EXPECT_EQ(v.itemId, before.itemId);
  }
}

}  // namespace
}  // namespace itemsmith
