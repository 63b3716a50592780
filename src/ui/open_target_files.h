#pragma once

// "打开文件": the two target files opened with the desktop's programs.

#include "model/form_values.h"

namespace itemsmith {

// Opens each path box's file that exists; an empty or missing path is skipped.
void OpenTargetFiles(const FormValues& values);

}  // namespace itemsmith
