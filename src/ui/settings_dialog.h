#pragma once

// The tool's settings in the window: a "设置…" button on the second page opens a small
// dialog that holds them, so the first page keeps its layout. The dialog is built with
// the window and only hides when closed: its controls keep their values, and the binder
// reads and shows them like the form's (ui/form_binder.h).

#include <QWidget>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace itemsmith {

// Object names of the settings' controls.
namespace settings_controls {
inline constexpr std::string_view kOpenButton = "设置按钮";
inline constexpr std::string_view kDialog = "设置对话框";
inline constexpr std::string_view kClientKeys = "客户端名称键列表";
inline constexpr std::string_view kServerDatabase = "服务端数据库文件夹框";
inline constexpr std::string_view kEdition = "服务端版本列表";
inline constexpr std::string_view kReplaceOfficial = "允许覆盖官方物品框";
inline constexpr std::string_view kInputEncoding = "批量行编码列表";
inline constexpr std::string_view kCloseButton = "设置关闭按钮";
}  // namespace settings_controls

// Builds the button on `page` and the dialog, owned by `window`. Answers every control
// by object name, for the window's table of controls. The lists' items stand in the order
// of the enums of model/tool_settings.h: an item's position is its value.
std::vector<std::pair<std::string, QWidget*>> BuildSettingsControls(QWidget* page, QWidget* window);

}  // namespace itemsmith
