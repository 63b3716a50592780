// Baselines of the start-up comparison, a Qt window of the tool's size:
//   empty_window_probe            empty;
//   empty_window_probe --label    showing one label of Chinese text, so that it loads
//                                 and draws with a CJK font as the tool must.

#include <QLabel>
#include <QWidget>
#include <cstring>

#include "startup_probe.h"

int main(int argc, char* argv[]) {
  FirstPaintProbe app(argc, argv);
  const bool label = argc > 1 && std::strcmp(argv[1], "--label") == 0;
  QWidget window;
  window.setFixedSize(1112, 712);
  if (label) {
    auto* text = new QLabel(QString::fromUtf8("物品数据库条目"), &window);
    text->setGeometry(20, 20, 200, 20);
  }
  app.Watch(window);
  window.show();
  return app.exec();
}
