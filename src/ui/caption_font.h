#pragma once

// The window's CJK captions come from a small font made at build time from the CJK
// characters of the program's texts. As the GUI font's fallback, it spares
// the window the system's CJK font (megabytes of file pages at start) for its own
// texts; characters it lacks, such as the user's, still come from the system's fonts.

#include <QString>

namespace itemsmith {

// Registers the caption font once; its family name, or empty when there is none (a build
// without it, or data that Qt refuses), and then the system's fonts serve alone.
QString CaptionFontFamily();

// Makes the application's font draw what its family lacks with the caption font. Once,
// before any widget shows text.
void UseCaptionFontAsFallback();

}  // namespace itemsmith
