/*
 * Gives each control of the main window one constant whose value is its layout name. Renaming a
 * widget in the layout then needs one edit here. A misspelt constant fails to compile instead of
 * naming a control that ControlAccess silently ignores. ControlName is a plain string_view alias,
 * so the type itself does not restrict a value to these constants. Each value must match the
 * widget's object name byte for byte in UTF-8.
 */
#pragma once

// The controls of the main window, by their layout names (UTF-8, as the window's
// object names). Code names a control only through these; the names are spelt out
// nowhere else.

#include <string_view>

namespace itemsmith {

// A control's layout name, UTF-8: one of the constants below.
using ControlName = std::string_view;

}  // namespace itemsmith

namespace itemsmith::controls {

// Edit boxes.
inline constexpr std::string_view kServerFilePath = "编辑框FWDITEM";
inline constexpr std::string_view kClientFilePath = "编辑框KHDITEM";
inline constexpr std::string_view kIdStep = "编辑框ID自增";
inline constexpr std::string_view kItemId = "编辑框道具ID";
inline constexpr std::string_view kModelName = "编辑框模型名称";
inline constexpr std::string_view kView = "编辑框View";
inline constexpr std::string_view kWeight = "编辑框重量";
inline constexpr std::string_view kEquipLevelMin = "编辑框装备最低等级";
inline constexpr std::string_view kEquipLevelMax = "编辑框装备最高等级";
inline constexpr std::string_view kAttackRange = "编辑框攻击范围";
inline constexpr std::string_view kSlots = "编辑框卡槽数量";
inline constexpr std::string_view kUseDelay = "编辑框使用间隔";
inline constexpr std::string_view kItemName = "编辑框道具名称";
inline constexpr std::string_view kWeaponLevel = "编辑框武器级别";
inline constexpr std::string_view kArmorLevel = "编辑框护甲级别";
inline constexpr std::string_view kBuyPrice = "编辑框购买价格";
inline constexpr std::string_view kSellPrice = "编辑框出售价格";
// The layout gives these two boxes numbered names, so the constant names are the only place in
// code that tells them apart.
inline constexpr std::string_view kSampleLine = "编辑框1";
inline constexpr std::string_view kSamplePattern = "编辑框2";
inline constexpr std::string_view kScript = "编辑框属性脚本";       // multi-line
inline constexpr std::string_view kDescription = "编辑框说明信息";  // multi-line

// Check boxes.
inline constexpr std::string_view kAlwaysOnTop = "选择框1";
inline constexpr std::string_view kAutoIncrement = "选择框ID自增";
inline constexpr std::string_view kRefineable = "选择框精炼";

// Drop-down lists.
inline constexpr std::string_view kMainType = "组合框主类型";
inline constexpr std::string_view kSubType = "组合框子类型";
inline constexpr std::string_view kLocation = "组合框装备位置";
inline constexpr std::string_view kGender = "组合框性别";

// Check lists.
inline constexpr std::string_view kJobs = "选择列表框可用职业";
inline constexpr std::string_view kFlags = "选择列表框标志";
inline constexpr std::string_view kTrade = "选择列表框交易限制";

// Tab control.
inline constexpr std::string_view kTabs = "高级选择夹1";

// Buttons.
inline constexpr std::string_view kOpenFilesButton = "按钮1";
inline constexpr std::string_view kInsertButton = "按钮2";
inline constexpr std::string_view kLoadButton = "按钮3";
inline constexpr std::string_view kSaveButton = "按钮4";
inline constexpr std::string_view kExtractButton = "按钮5";

// Captions and frames: only the window has them.
inline constexpr std::string_view kMainWindow = "主窗口";
// Numbered layout names say nothing of the caption they carry; the constant name is the only link
// between a caption and the field it labels.
inline constexpr std::string_view kServerFileLabel = "透明标签1";
inline constexpr std::string_view kClientFileLabel = "透明标签2";
inline constexpr std::string_view kScriptLabel = "透明标签3";
inline constexpr std::string_view kDescriptionLabel = "透明标签4";
inline constexpr std::string_view kItemIdLabel = "标签1";
inline constexpr std::string_view kModelNameLabel = "标签2";
inline constexpr std::string_view kViewLabel = "标签3";
inline constexpr std::string_view kWeightLabel = "标签4";
inline constexpr std::string_view kMainTypeLabel = "标签5";
inline constexpr std::string_view kSubTypeLabel = "标签6";
inline constexpr std::string_view kLocationLabel = "标签7";
inline constexpr std::string_view kBuyPriceLabel = "标签8";
inline constexpr std::string_view kWeaponLevelLabel = "标签9";
inline constexpr std::string_view kArmorLevelLabel = "标签10";
inline constexpr std::string_view kEquipLevelMinLabel = "标签11";
inline constexpr std::string_view kEquipLevelMaxLabel = "标签12";
inline constexpr std::string_view kSellPriceLabel = "标签13";
inline constexpr std::string_view kSlotsLabel = "标签14";
inline constexpr std::string_view kAttackRangeLabel = "标签15";
inline constexpr std::string_view kUseDelayLabel = "标签16";
inline constexpr std::string_view kItemNameLabel = "标签17";
inline constexpr std::string_view kGenderLabel = "标签18";
inline constexpr std::string_view kSampleLineLabel = "标签19";
inline constexpr std::string_view kSamplePatternLabel = "标签20";
// The frame numbers do not follow the order of the check lists declared above: kJobsGroup holds
// 分组框3.
inline constexpr std::string_view kFlagsGroup = "分组框1";
inline constexpr std::string_view kTradeGroup = "分组框2";
inline constexpr std::string_view kJobsGroup = "分组框3";

}  // namespace itemsmith::controls
