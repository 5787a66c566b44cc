#include "engine/debug/log_console.h"

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/debug/imgui_layer.h"
#include "engine/input/input.h"
#include "engine/render/graphics.h"
#include "engine/render/platform_window.h"
#include "engine/render/screen.h"
#include "engine/render/ui_batch.h"

#if HARBOR_HAS_IMGUI
#include <imgui.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

bool ContainsNoCase(std::string_view hay, std::string_view needle) {
  if (needle.empty()) return true;
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != hay.end();
}

bool Inside(const Rect& r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

// Overlays draw in order; the console sits above the game's UI canvas (order 0).
constexpr int kOverlayOrder = 1000;

}  // namespace

LogConsole::~LogConsole() {
  // A console destroyed without being deactivated (a scene torn down at exit) must not leave a
  // sink or overlay pointing at it.
  if (sink_ >= 0) Log::RemoveSink(sink_);
  if (overlay_) Graphics::RemoveOverlay(overlay_);
  if (imgui_) ImGuiLayer::Remove(imgui_);
}

void LogConsole::Visit(FieldVisitor& v) {
  v.Field("maxLines", maxLines_);
  v.Field("toggleKey", toggleKey_);
  v.Field("cornerButton", cornerButton_);
  v.Field("showInfo", shown_[0]);
  v.Field("showWarning", shown_[1]);
  v.Field("showError", shown_[2]);
  v.Field("visible", visible_);
  if (v.IsLoading()) maxLines_ = std::max(1, maxLines_);
}

void LogConsole::OnActivate() {
  if (sink_ < 0) {
    // The first time, what the process wrote before the console existed (the start-up) comes first,
    // with the time it was written at; later, a console switched off misses what came meanwhile.
    if (!tookHistory_)
      for (const Log::Numbered& n : Log::Since(0)) Append(n.entry, n.time, n.frame);
    tookHistory_ = true;
    sink_ = Log::AddSink([this](const LogEntry& e) { Append(e, Time::Now(), Time::FrameCount()); });
  }
  if (!overlay_) {
    overlay_ = Graphics::AddOverlay(kOverlayOrder, [this](UiBatch& b) {
      if (visible_ || !cornerButton_) return;
      // A dark rounded-looking square with three light bars: "lines of text".
      Rect r = CornerButtonRect();
      b.AddQuad(r, Color(0.08f, 0.09f, 0.11f, 0.72f));
      float pad = r.width * 0.22f, bar = std::max(2.f, std::round(r.height * 0.09f));
      for (int i = 0; i < 3; ++i) {
        float y = r.y + r.height * (0.28f + 0.22f * static_cast<float>(i)) - bar * 0.5f;
        float w = (r.width - 2 * pad) * (i == 0 ? 0.65f : 1.f);  // the last line of a text is short
        b.AddQuad(Rect{r.x + pad, std::round(y), std::round(w), bar}, Color(0.92f, 0.94f, 0.96f, 0.95f));
      }
    });
  }
  if (!imgui_) imgui_ = ImGuiLayer::Add([this] { return DrawWindow(); });
}

void LogConsole::OnDeactivate() {
  if (sink_ >= 0) Log::RemoveSink(sink_);
  sink_ = -1;
  if (overlay_) Graphics::RemoveOverlay(overlay_);
  overlay_ = 0;
  if (imgui_) ImGuiLayer::Remove(imgui_);
  imgui_ = 0;
  pressedOnButton_.clear();
  fingersLastFrame_.clear();
}

void LogConsole::OnFrame() {
  // The scene is built before the window opens: ImGui comes up with the first frame that has one.
  if (!imgui_ && PlatformWindow::Open()) imgui_ = ImGuiLayer::Add([this] { return DrawWindow(); });
  if (!toggleKey_.empty() && Input::KeyDown(toggleKey_)) Toggle();
  CornerTaps();
}

void LogConsole::CornerTaps() {
  std::vector<int> now;
  const bool armed = cornerButton_ && !visible_;
  const Rect r = CornerButtonRect();
  bool toggle = false;
  for (const Touch& t : Input::Touches()) {
    now.push_back(t.fingerId);
    bool seenBefore = std::find(fingersLastFrame_.begin(), fingersLastFrame_.end(), t.fingerId) != fingersLastFrame_.end();
    auto pressed = std::find(pressedOnButton_.begin(), pressedOnButton_.end(), t.fingerId);
    // A touch that began this frame (even one that also ended in it) starts where it is now.
    bool began = t.phase == TouchPhase::Began || !seenBefore;
    if (began && armed && Inside(r, t.position - t.deltaPosition) && pressed == pressedOnButton_.end()) {
      pressedOnButton_.push_back(t.fingerId);
      pressed = pressedOnButton_.end() - 1;
    }
    if (pressed == pressedOnButton_.end()) continue;
    if (t.phase == TouchPhase::Ended) {
      toggle |= armed && Inside(r, t.position);  // a press dragged off the button is no tap
      pressedOnButton_.erase(pressed);
    } else if (t.phase == TouchPhase::Canceled) {
      pressedOnButton_.erase(pressed);
    }
  }
  // Fingers that vanished without an end (input reset) are forgotten.
  std::erase_if(pressedOnButton_, [&](int f) { return std::find(now.begin(), now.end(), f) == now.end(); });
  fingersLastFrame_ = std::move(now);
  if (toggle) Toggle();
}

Rect LogConsole::CornerButtonRect() {
  float h = static_cast<float>(std::max(1, Screen::Height()));
  // About 0.3 inch on a phone held upright: 5 % of the picture's height, never below 24 pixels.
  float side = std::round(std::max(24.f, h * 0.05f));
  float margin = std::round(side * 0.2f);
  return Rect{margin, h - margin - side, side, side};
}

void LogConsole::Append(const LogEntry& entry, double time, int64_t frame) {
  lines_.push_back(Line{entry, time, frame});
  ++counts_[Index(entry.level)];
  while (static_cast<int>(lines_.size()) > maxLines_) {
    --counts_[Index(lines_.front().entry.level)];
    lines_.pop_front();
  }
}

void LogConsole::SetMaxLines(int count) {
  maxLines_ = std::max(1, count);
  while (static_cast<int>(lines_.size()) > maxLines_) {
    --counts_[Index(lines_.front().entry.level)];
    lines_.pop_front();
  }
}

void LogConsole::Clear() {
  lines_.clear();
  counts_ = {0, 0, 0};
}

std::vector<const LogConsole::Line*> LogConsole::FilteredLines() const {
  std::vector<const Line*> out;
  out.reserve(lines_.size());
  for (const Line& l : lines_) {
    if (!shown_[Index(l.entry.level)]) continue;
    if (!textFilter_.empty() && !ContainsNoCase(l.entry.text, textFilter_) && !ContainsNoCase(l.entry.context, textFilter_))
      continue;
    out.push_back(&l);
  }
  return out;
}

std::vector<Rect> LogConsole::DrawWindow() {
#if HARBOR_HAS_IMGUI
  if (!visible_) return {};
  const float W = static_cast<float>(std::max(1, Screen::Width())), H = static_cast<float>(std::max(1, Screen::Height()));
  const float s = ImGuiLayer::Scale();
  ImGui::SetNextWindowPos(ImVec2(6 * s, 6 * s), ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(W - 12 * s, std::round(H * 0.45f)), ImGuiCond_Appearing);
  ImGui::SetNextWindowBgAlpha(0.88f);
  bool open = true;
  std::vector<Rect> covered;
  if (ImGui::Begin("Log", &open, ImGuiWindowFlags_NoCollapse)) {
    static const ImVec4 kLevelColor[3] = {ImVec4(0.86f, 0.88f, 0.9f, 1), ImVec4(1.f, 0.8f, 0.3f, 1),
                                          ImVec4(1.f, 0.42f, 0.38f, 1)};
    for (int i = 0; i < 3; ++i) {
      auto level = static_cast<LogLevel>(i);
      std::string label = fmt::format("{} ({})###level{}", LogLevelName(level), counts_[static_cast<size_t>(i)], i);
      ImGui::PushStyleColor(ImGuiCol_Text, kLevelColor[i]);
      ImGui::Checkbox(label.c_str(), &shown_[static_cast<size_t>(i)]);
      ImGui::PopStyleColor();
      if (i < 2) ImGui::SameLine();
    }
    // The filter takes what the two buttons leave of the line.
    const ImGuiStyle& style = ImGui::GetStyle();
    float buttons = ImGui::CalcTextSize("Clear").x + ImGui::CalcTextSize("Follow").x + ImGui::GetFrameHeight() +
                    style.FramePadding.x * 3 + style.ItemSpacing.x * 3 + style.ItemInnerSpacing.x;
    char filter[128] = {};
    textFilter_.copy(filter, sizeof filter - 1);
    ImGui::SetNextItemWidth(std::max(40.f, ImGui::GetContentRegionAvail().x - buttons));
    if (ImGui::InputTextWithHint("##filter", "filter", filter, sizeof filter)) textFilter_ = filter;
    ImGui::SameLine();
    if (ImGui::Button("Clear")) Clear();
    ImGui::SameLine();
    ImGui::Checkbox("Follow", &follow_);
    ImGui::Separator();

    // Lines wrap rather than scroll sideways: a phone held upright is narrow.
    ImGui::BeginChild("lines", ImVec2(0, 0), false);
    for (const Line* l : FilteredLines()) {
      ImGui::PushStyleColor(ImGuiCol_Text, kLevelColor[Index(l->entry.level)]);
      std::string text = l->entry.context.empty() ? fmt::format("{:.2f}  {}", l->time, l->entry.text)
                                                  : fmt::format("{:.2f}  {}  ({})", l->time, l->entry.text, l->entry.context);
      ImGui::TextWrapped("%s", text.c_str());
      ImGui::PopStyleColor();
    }
    // A finger drags the list as on any phone; with the wheel or the scroll bar ImGui does it.
    if (ImGui::IsWindowHovered() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 4.f)) {
      ImGui::SetScrollY(ImGui::GetScrollY() - ImGui::GetIO().MouseDelta.y);
      follow_ = false;  // the reader went looking back
    } else if (follow_ && ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1) {
      ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
  }
  ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  ImGui::End();
  covered.push_back(Rect{pos.x, H - pos.y - size.y, size.x, size.y});
  if (!open) visible_ = false;
  return covered;
#else
  return {};
#endif
}

ENGINE_REGISTER_COMPONENT(LogConsole)
    .Method("Toggle", &LogConsole::Toggle)
    .Method("Show", &LogConsole::Show)
    .Method("Hide", &LogConsole::Hide)
    .Method("Clear", &LogConsole::Clear);

}  // namespace engine
