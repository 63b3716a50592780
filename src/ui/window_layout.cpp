/*
 * Builds the table of the first page's controls once and hands out that single copy. Place sets a
 * control's kind, name and position. Caption adds fixed text, while Edit, Check and List start
 * from WithFormDefaults, which fills in the text, check state and items from the form's table
 * after converting them from code page to UTF-8. Each area function returns its rows in on-screen
 * order. BuildLayout joins the areas in a fixed sequence, and WindowLayout keeps the result in a
 * function-local static.
 */
#include "ui/window_layout.h"

#include <cassert>
#include <iterator>

#include "model/control_names.h"
#include "model/form_controls.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

using K = ControlKind;
using R = InputRule;

ControlDescription Place(ControlKind kind, std::string_view name, int left, int top, int width,
                         int height) {
  ControlDescription d;
  d.kind = kind;
  d.name = std::string(name);
  d.left = left;
  d.top = top;
  d.width = width;
  d.height = height;
  return d;
}

// What the control holds at start, from the form's table, in UTF-8 for the widgets.
ControlDescription WithFormDefaults(ControlDescription d) {
  // A name missing from the form's table stops a debug build at the assert. A release build gets
  // the description back unchanged: empty text, unchecked and no items.
  const FormControl* control = FindFormControl(d.name);
  assert(control != nullptr && "a value-holding control missing from the form's table");
  if (control == nullptr) return d;
  d.text = CodePageToUtf8(control->text);
  d.checked = control->checked;
  // The items are converted one by one and keep their order. For a drop-down list the first one is
  // the item shown as selected.
  for (const CodePageText& item : control->items) d.items.push_back(CodePageToUtf8(item));
  return d;
}

// Labels, group boxes and buttons: a caption and nothing else.
ControlDescription Caption(ControlKind kind, std::string_view name, int left, int top, int width,
                           int height, std::string_view caption) {
  ControlDescription d = Place(kind, name, left, top, width, height);
  d.text = std::string(caption);
  return d;
}

ControlDescription Edit(ControlKind kind, std::string_view name, int left, int top, int width,
                        int height, InputRule rule, bool centred) {
  // The defaults touch only text, checked and items, so setting the rule and the alignment
  // afterwards overwrites nothing they filled in.
  ControlDescription d = WithFormDefaults(Place(kind, name, left, top, width, height));
  d.rule = rule;
  d.centred = centred;
  return d;
}

ControlDescription Check(std::string_view name, int left, int top, int width, int height,
                         std::string_view caption) {
  // The caption replaces whatever default text the form's table gave. Only the check state from
  // that table survives into the description.
  ControlDescription d = WithFormDefaults(Place(K::kCheckBox, name, left, top, width, height));
  d.text = std::string(caption);
  return d;
}

ControlDescription List(ControlKind kind, std::string_view name, std::string_view parent, int left,
                        int top, int width, int height) {
  // The parent is empty for drop-down lists, which sit directly on the page. For check lists it is
  // the name of their group box, and their coordinates are then measured from that box.
  ControlDescription d = WithFormDefaults(Place(kind, name, left, top, width, height));
  d.parent = std::string(parent);
  return d;
}

// The top band: the two target files and the buttons beside them, the identifier step
// and "置顶".
std::vector<ControlDescription> FileRows() {
  namespace c = controls;
  // Positions are in pixels from the page's top-left corner. For example, the server file box
  // spans 136 to 792 horizontally, and its insert button starts 14 pixels further right, at 806.
  return {
      Check(c::kAlwaysOnTop, 1056, 24, 56, 32, "置顶"),
      Caption(K::kTransparentLabel, c::kServerFileLabel, 45, 43, 88, 24, "item_db.yml"),
      Edit(K::kEdit, c::kServerFilePath, 136, 40, 656, 32, R::kText, false),
      Caption(K::kButton, c::kInsertButton, 806, 40, 126, 32, "插入信息至文件尾部"),
      Check(c::kAutoIncrement, 940, 40, 70, 32, "ID自增+"),
      Edit(K::kBorderlessEdit, c::kIdStep, 1010, 43, 24, 24, R::kInteger, true),
      Caption(K::kTransparentLabel, c::kClientFileLabel, 16, 80, 104, 24, "itemInfo_Sak.lub"),
      Edit(K::kEdit, c::kClientFilePath, 136, 80, 656, 32, R::kText, false),
      Caption(K::kButton, c::kOpenFilesButton, 809, 82, 64, 32, "打开文件"),
      Caption(K::kButton, c::kLoadButton, 880, 82, 90, 32, "载入上次配置"),
      Caption(K::kButton, c::kSaveButton, 978, 82, 80, 32, "保存配置"),
  };
}

// The item's own fields, three rows of captions and boxes.
std::vector<ControlDescription> ItemFieldRows() {
  namespace c = controls;
  return {
      Caption(K::kLabel, c::kItemIdLabel, 24, 136, 48, 24, "道具ID："),
      Edit(K::kEdit, c::kItemId, 73, 136, 79, 24, R::kInteger, true),
      Caption(K::kLabel, c::kModelNameLabel, 170, 136, 56, 24, "模型文件："),
      Edit(K::kEdit, c::kModelName, 228, 136, 96, 24, R::kText, true),
      Caption(K::kLabel, c::kViewLabel, 341, 137, 36, 24, "View："),
      Edit(K::kEdit, c::kView, 377, 137, 67, 24, R::kText, true),
      Caption(K::kLabel, c::kWeightLabel, 464, 136, 36, 24, "重量："),
      Edit(K::kEdit, c::kWeight, 500, 136, 76, 24, R::kInteger, true),
      Caption(K::kLabel, c::kEquipLevelMinLabel, 592, 136, 80, 24, "最低使用等级："),
      Edit(K::kEdit, c::kEquipLevelMin, 675, 136, 60, 24, R::kByte, true),
      Caption(K::kLabel, c::kEquipLevelMaxLabel, 752, 136, 80, 24, "最高使用等级："),
      Edit(K::kEdit, c::kEquipLevelMax, 832, 136, 60, 24, R::kInteger, true),
      Caption(K::kLabel, c::kAttackRangeLabel, 915, 136, 64, 24, "攻击范围："),
      Edit(K::kEdit, c::kAttackRange, 980, 136, 55, 24, R::kInteger, true),
      Caption(K::kLabel, c::kMainTypeLabel, 24, 176, 48, 24, "主类型："),
      List(K::kDropDown, c::kMainType, "", 72, 178, 176, 20),
      Caption(K::kLabel, c::kSubTypeLabel, 260, 176, 48, 24, "子类型："),
      List(K::kDropDown, c::kSubType, "", 308, 178, 144, 20),
      Caption(K::kLabel, c::kLocationLabel, 464, 176, 40, 24, "位置："),
      List(K::kDropDown, c::kLocation, "", 504, 178, 252, 20),
      Caption(K::kLabel, c::kSlotsLabel, 768, 176, 64, 24, "卡槽数量："),
      Edit(K::kEdit, c::kSlots, 832, 176, 48, 24, R::kInteger, true),
      Caption(K::kLabel, c::kUseDelayLabel, 892, 176, 96, 24, "使用间隔(毫秒)："),
      Edit(K::kEdit, c::kUseDelay, 988, 176, 55, 24, R::kInteger, true),
      Caption(K::kLabel, c::kItemNameLabel, 24, 216, 56, 24, "道具名称："),
      Edit(K::kEdit, c::kItemName, 82, 216, 134, 24, R::kText, true),
      Caption(K::kLabel, c::kWeaponLevelLabel, 240, 216, 56, 24, "武器级别："),
      Edit(K::kEdit, c::kWeaponLevel, 301, 216, 55, 24, R::kInteger, true),
      Caption(K::kLabel, c::kArmorLevelLabel, 382, 216, 58, 24, "护甲级别："),
      Edit(K::kEdit, c::kArmorLevel, 443, 216, 57, 24, R::kInteger, true),
      Caption(K::kLabel, c::kBuyPriceLabel, 528, 216, 56, 24, "购买价格："),
      Edit(K::kEdit, c::kBuyPrice, 589, 216, 55, 24, R::kInteger, true),
      Caption(K::kLabel, c::kSellPriceLabel, 664, 216, 56, 24, "出售价格："),
      Edit(K::kEdit, c::kSellPrice, 723, 216, 57, 24, R::kInteger, true),
      Check(c::kRefineable, 808, 217, 96, 24, "可以精炼"),
      Caption(K::kLabel, c::kGenderLabel, 912, 216, 40, 24, "性别："),
      List(K::kDropDown, c::kGender, "", 959, 217, 104, 20),
  };
}

// The sample line and the pattern that extracts model, view and name from it.
std::vector<ControlDescription> SampleRow() {
  namespace c = controls;
  return {
      Caption(K::kLabel, c::kSampleLineLabel, 10, 256, 86, 32, "ID+模型+名称"),
      Edit(K::kEdit, c::kSampleLine, 96, 256, 528, 32, R::kText, false),
      Caption(K::kLabel, c::kSamplePatternLabel, 662, 256, 64, 32, "正则表达式"),
      Edit(K::kEdit, c::kSamplePattern, 736, 256, 256, 32, R::kText, false),
      Caption(K::kButton, c::kExtractButton, 992, 256, 80, 32, "提取"),
  };
}

// The check lists after their group boxes, the script and the description. Below the
// description the page keeps a band free for the notices (ui/notice_bubble.h).
std::vector<ControlDescription> ListAndTextRows() {
  namespace c = controls;
  // Each check list comes straight after its group box, so the parent is already in the table when
  // the child is reached. The Jobs list sits at 0,20 inside a group at 200,304, which puts it at
  // 200,324 on the page. Its 340-pixel height plus the 20-pixel title band fills the group's
  // height of 360.
  return {
      Caption(K::kTransparentLabel, c::kScriptLabel, 400, 288, 112, 24, "使用脚本"),
      Caption(K::kGroupBox, c::kJobsGroup, 200, 304, 176, 360, "可用职业"),
      List(K::kCheckList, c::kJobs, c::kJobsGroup, 0, 20, 175, 340),
      Caption(K::kGroupBox, c::kFlagsGroup, 8, 312, 176, 125, "标志"),
      List(K::kCheckList, c::kFlags, c::kFlagsGroup, 0, 20, 175, 104),
      Edit(K::kMultiLineEdit, c::kScript, 400, 312, 696, 152, R::kText, false),
      Caption(K::kTransparentLabel, c::kDescriptionLabel, 409, 468, 112, 24, "说明信息"),
      Edit(K::kMultiLineEdit, c::kDescription, 400, 492, 696, 140, R::kText, false),
      Caption(K::kGroupBox, c::kTradeGroup, 8, 519, 176, 150, "交易限制"),
      List(K::kCheckList, c::kTrade, c::kTradeGroup, 0, 19, 175, 130),
  };
}

// One row per control, in the table's order: the first page from top to bottom, the
// check lists after their group boxes.
std::vector<ControlDescription> BuildLayout() {
  std::vector<ControlDescription> layout;
  // The areas are taken in the order the window is read, top to bottom. Rows are moved rather than
  // copied, so each row's strings and item lists are not duplicated.
  for (auto area : {FileRows, ItemFieldRows, SampleRow, ListAndTextRows}) {
    std::vector<ControlDescription> rows = area();
    layout.insert(layout.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
  }
  return layout;
}

}  // namespace

const std::vector<ControlDescription>& WindowLayout() {
  // The table is built on the first call only, and C++ makes that initialisation safe even if two
  // threads call at once. Every caller gets a reference to the same vector, which lives until the
  // program exits.
  static const std::vector<ControlDescription> layout = BuildLayout();
  return layout;
}

}  // namespace itemsmith
