// Every label of the game's screens fits its rect in every shipped language: the start screen, the
// HUD, the shipyard, the menus of a level's end (their panels are set up here as their first frame
// would, shown or not), each language switched in turn. Ink past a label's rect would run into the
// button or the panel it sits on.
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/serialize/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/core/extensions.h"
#include "game/localization/language_manager.h"
#include "game/localization/localize_text.h"
#include "game/menus/fit_text.h"
#include "support/offscreen.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class LanguageFit : public engine::testing::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
    std::vector<engine::ContentError> errors;
    ASSERT_TRUE(engine::SceneManager::ReadSceneList(errors));
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/Game.json", errors)) << errors.size();
  }
  void TearDown() override {
    OffscreenTest::TearDown();
    engine::Prefs::Close();
  }
};

// The ink of a label (its glyphs' boxes) past its rect, in units; 0 when it fits.
float Overflow(engine::TextLabel& label, std::string& where) {
  auto* rt = dynamic_cast<engine::RectTransform*>(&label.transform());
  if (!rt || label.Text().empty()) return 0;
  const engine::Rect r = rt->LocalRect();
  const engine::TextLayout& l = label.Layout();
  float worst = 0;
  const float slackY = label.FontSize() * 0.3f;  // accents and descenders may reach into the padding
  for (const engine::LaidGlyph& g : l.glyphs) {
    if (g.box.width <= 0) continue;
    const float left = r.x - g.box.x, right = g.box.x + g.box.width - (r.x + r.width);
    const float below = r.y - slackY - g.box.y, above = g.box.y + g.box.height - (r.y + r.height + slackY);
    const float o = std::max({left, right, below, above});
    if (o > worst) {
      worst = o;
      where = fmt::format("{:.1f} units past its {:.0f} x {:.0f} rect", o, r.width, r.height);
    }
  }
  return worst;
}

LanguageManager* Manager() {
  auto all = engine::Scene::Active().FindAll<LanguageManager>(true);
  return all.empty() ? nullptr : all[0];
}

TEST_F(LanguageFit, NoLabelRunsOutOfItsRectInAnyLanguage) {
  engine::testing::RunFrames(5);
  ASSERT_NE(Manager(), nullptr);
  const LanguageList languages = Manager()->Languages;  // the manager outlives the scene's reloads
  ASSERT_EQ(languages.size(), 17u);
  int checked = 0;
  for (const auto& language : languages) {
    // The language chosen, then the scene afresh, as a player of that language starts it.
    Manager()->SetLanguage(language);
    std::vector<engine::ContentError> errors;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/Game.json", errors));
    engine::testing::RunFrames(3);
    engine::Scene& scene = engine::Scene::Active();
    // Labels of panels not shown yet: localized and fitted as their first frame will (without the
    // subscription, which a label that never started would not end).
    for (LocalizeText* t : scene.FindAll<LocalizeText>(true))
      if (!t->text.Get())
        if (auto* label = t->gameObject().GetComponent<engine::TextLabel>()) Extensions::SetLocalizedText(*label, label->Text());
    for (FitText* f : scene.FindAll<FitText>(true)) f->OnFirstFrame();
    for (engine::TextLabel* label : scene.FindAll<engine::TextLabel>(true)) {
      std::string where;
      const float over = Overflow(*label, where);
      EXPECT_LE(over, 1.f) << language->Name << ": " << label->gameObject().Path() << " \"" << label->Text() << "\" " << where;
      ++checked;
    }
  }
  EXPECT_GT(checked, 17 * 10);
}

}  // namespace
