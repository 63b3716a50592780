#pragma once

// "打开文件": the two target files opened with the desktop's programs.

#include "model/form_values.h"
#include "model/notice_sink.h"

namespace itemsmith {

// Opens each path box's file with the desktop's program for it. A file that cannot be
// opened (an empty path box, no such file, or no program the desktop can start for it)
// is told to `notices` with the reason, one notice per file; the other is still opened.
void OpenTargetFiles(const FormValues& values, NoticeSink& notices);

}  // namespace itemsmith
