// LogConsole: the in-game log console. It shows what the process has logged since start-up: when it
// first becomes active it takes the log's history (the lines written before it existed), then while
// its object is active and it is enabled it is a sink of the engine log; it keeps the latest lines; the developer shows and hides
// its window with the toggle key on a desktop (backquote by default) or with the small button in the top-left corner on a touch
// screen (a tap that starts and ends on it). The window lists the lines with filters by level (Info, Warning, Error) and by text,
// a Clear button and follow-the-end scrolling.
//
// The window is drawn with Dear ImGui when the game has a window (see imgui_layer.h); headless the
// console still collects, filters and toggles (scenarios and tests drive it), but no ImGui exists.
// The corner button is part of the rendered picture, drawn only while the window is hidden.
// Content: {"type": "LogConsole", "maxLines": 500, "toggleKey": "`", "cornerButton": true,
//           "showInfo": true, "showWarning": true, "showError": true, "visible": false}.
#pragma once

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"  // Rect

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace engine {

class LogConsole : public Component {
 public:
  struct Line {
    LogEntry entry;
    double time = 0;    // s of game time when it was written
    int64_t frame = 0;  // the frame it was written in
  };

  LogConsole() = default;
  ~LogConsole() override;

  void Visit(FieldVisitor& v) override;
  void OnActivate() override;    // starts collecting; brings up the window's ImGui when there is one
  void OnDeactivate() override;  // stops collecting; the lines are kept
  void OnFrame() override;       // the toggle key and the corner button

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  void Toggle() { visible_ = !visible_; }
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }

  // Level filters of the window (all shown by default).
  bool LevelShown(LogLevel level) const { return shown_[Index(level)]; }
  void SetLevelShown(LogLevel level, bool shown) { shown_[Index(level)] = shown; }
  // Case-insensitive text filter on a line's text and context; empty shows every line.
  const std::string& TextFilter() const { return textFilter_; }
  void SetTextFilter(std::string text) { textFilter_ = std::move(text); }

  const std::deque<Line>& Lines() const { return lines_; }           // oldest first, at most MaxLines()
  std::vector<const Line*> FilteredLines() const;                    // what the window lists now
  int Count(LogLevel level) const { return counts_[Index(level)]; }  // of the kept lines
  void Clear();

  int MaxLines() const { return maxLines_; }
  void SetMaxLines(int count);                                 // at least 1; the oldest lines beyond it go
  const std::string& ToggleKey() const { return toggleKey_; }  // an Input key name
  void SetToggleKey(std::string key) { toggleKey_ = std::move(key); }
  bool CornerButton() const { return cornerButton_; }
  void SetCornerButton(bool on) { cornerButton_ = on; }

  // The corner button (rendering pixels, bottom-left origin): top-left, about a fingertip wide.
  static Rect CornerButtonRect();

 private:
  static size_t Index(LogLevel level) { return static_cast<size_t>(level); }
  void Append(const LogEntry& entry, double time, int64_t frame);
  void CornerTaps();
  std::vector<Rect> DrawWindow();  // ImGui; the rect the window covers

  int maxLines_ = 500;
  std::string toggleKey_ = "`";
  bool cornerButton_ = true;
  std::array<bool, 3> shown_{true, true, true};
  bool visible_ = false;
  std::string textFilter_;
  bool tookHistory_ = false;  // the lines from before its first activation are in
  bool follow_ = true;        // keep the newest line in view

  std::deque<Line> lines_;
  std::array<int, 3> counts_{0, 0, 0};
  int sink_ = -1;
  int overlay_ = 0;  // the corner button
  int imgui_ = 0;
  std::vector<int> pressedOnButton_;  // fingers whose touch began on the corner button
  std::vector<int> fingersLastFrame_;
};

}  // namespace engine
