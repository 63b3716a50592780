#pragma once

// The system's font configuration (fontconfig reads every configuration file and the
// font caches: about 5 ms, the largest single cost of the window's start) is read on a
// second thread while the application connects to the display, so that the window's
// first text need not wait for all of it. Windows has no fontconfig and nothing to read
// ahead (posix_ and windows_font_configuration_preload.cpp).
//
//   FontConfigurationPreload fonts;  // before the QApplication
//   QApplication app(argc, argv);
//   fonts.Wait();                    // before the first font is asked for

#include <thread>

namespace itemsmith {

class FontConfigurationPreload {
 public:
  FontConfigurationPreload();  // the thread is joined at destruction at the latest
  FontConfigurationPreload(const FontConfigurationPreload&) = delete;
  FontConfigurationPreload& operator=(const FontConfigurationPreload&) = delete;

  // Returns once the configuration is read. Call it before anything draws or measures
  // text: Qt asking for fonts while the reading is under way would read it a second time.
  void Wait();

 private:
  std::jthread reader_;
};

}  // namespace itemsmith
