#pragma once

// The style every widget of the tool is drawn with: the application's own, with a
// drop-down list that opens below its box and a group-box frame drawn without loading
// image plugins (see tool_style.cpp).

namespace itemsmith {

// Makes the application's style the tool's, once; later calls do nothing.
void UseToolStyle();

}  // namespace itemsmith
