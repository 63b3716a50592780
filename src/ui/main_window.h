#pragma once

// The tool's one window, built from the layout table: every control carries its layout
// name as object name. The window raises no events of its own besides `closing` and
// `completingStart`; the actions are wired to the controls' user signals elsewhere.
//
// Start-up work that the first paint does not need waits until that paint is done: the
// check lists' items (the lists paint empty once), and whatever is connected to
// `completingStart`. It runs in one GUI-thread turn, before any mouse press, key or
// wheel event is handled and before any code reaches a check list through `Control`,
// so neither the user nor the form's code ever sees a list without its items.

#include <QList>
#include <QRect>
#include <QWidget>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QListWidget;

namespace itemsmith {

class NoticeBubble;
class TabControl;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);

  // The control with this layout name; nullptr when there is none. A check list comes
  // with its items: start-up is completed first.
  QWidget* Control(std::string_view name);
  template <typename Widget>
  Widget* ControlAs(std::string_view name) {
    return qobject_cast<Widget*>(Control(name));
  }

  // Does the start-up work that waits for the first paint, now, unless done. GUI thread.
  void CompleteStart();

  // Whether the start-up work that waits for the first paint is done: until then the
  // check lists have no items, and nobody can have checked one.
  bool startCompleted() const { return startCompleted_; }

  // Keeps the window above others, or not.
  void SetAlwaysOnTop(bool onTop);

  TabControl* tabControl() const { return tabs_; }
  // Where the tab headers and the current page's controls lie, in window coordinates:
  // what the notice bubble keeps off.
  QList<QRect> ControlRects() const;
  NoticeBubble* noticeBubble() const { return notices_; }

  // Puts the outer frame in the middle of the primary screen.
  void CentreOnPrimaryScreen();

 Q_SIGNALS:
  // The window has begun to close (close box, Escape, or code); emitted once.
  void closing();
  // Start-up is being completed (see above): connect work that the first paint does not
  // need. Emitted once, after the check lists are filled.
  void completingStart();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();

  TabControl* tabs_ = nullptr;
  NoticeBubble* notices_ = nullptr;
  std::map<std::string, QWidget*, std::less<>> controls_;
  // Check lists and the items they get when start-up completes.
  std::vector<std::pair<QListWidget*, const std::vector<std::string>*>> unfilledLists_;
  bool startCompleted_ = false;
  bool completionQueued_ = false;
  bool closing_ = false;
};

}  // namespace itemsmith
