// The small widgets of the in-game screen: off-screen arrows, level circles, the progress bar's
// numbers, the level caption, tabs, the breathing and flare loops and the emoji picture.
//
// Sections: off-screen arrows · level circles · progress bar and caption · tabs · breathing and flare
// loops · emoji · the mute toggle.
#include "engine/audio/audio.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "game/core/game_manager.h"
#include "game/localization/language_manager.h"
#include "game/menus/arrow.h"
#include "game/menus/breath_animation_ui.h"
#include "game/menus/emoji_setter.h"
#include "game/menus/enemy_arrow.h"
#include "game/menus/fit_text.h"
#include "game/menus/flare_animation.h"
#include "game/menus/level_bar.h"
#include "game/menus/level_text.h"
#include "game/menus/mute_toggle.h"
#include "game/menus/progress_bar.h"
#include "game/menus/tab_look.h"
#include "game/menus/tab_panel.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using engine::GameObject;
using engine::Prefs;
using engine::RectTransform;
using engine::Vec3;

// Builds a detached object whose transform is a RectTransform from the start, which is what makes
// the static casts to RectTransform in these tests valid. The caller owns it until Add or AddChild
// takes it over.
std::unique_ptr<GameObject> Ui(const std::string& name) {
  return std::make_unique<GameObject>(name, std::make_unique<RectTransform>());
}

// Holds what the widgets read from outside themselves: stored values and a screen of known size.
// Objects are put together detached and handed to the scene when complete, so their fields are set
// before the first frame runs.
class HudWidgetsTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Preferences live in memory, so a test neither sees values stored earlier nor leaves any
    // behind.
    ASSERT_TRUE(Prefs::Store().OpenInMemory());
    // The pixel positions expected below are worked out for this size.
    engine::Screen::SetResolution(540, 960);
  }
  // The world goes first, so its objects are torn down while the screen size and the preferences
  // they may use are still in place.
  void TearDown() override {
    WorldTest::TearDown();
    engine::Screen::ResetResolution();
    Prefs::Close();
  }
  // Ownership passes to the scene but the object stays at its address, so pointers and references
  // to its components taken before the call remain good.
  GameObject& Add(std::unique_ptr<GameObject> g) { return scene().Adopt(std::move(g)); }
};

// A camera looking straight down at the sea: world x is screen right, world z screen up, and one
// unit is 48 pixels (orthographic, 10 units above and below the middle of a 960-pixel screen).
class ArrowTest : public HudWidgetsTest {
 protected:
  // The arrow is created last, when the camera, both ends of its bearing and its template exist.
  // No frame has run yet when a test body starts.
  void SetUp() override {
    HudWidgetsTest::SetUp();
    auto cam = std::make_unique<GameObject>("Camera");
    cam->SetTag("MainCamera");
    auto& c = cam->AddComponent<engine::Camera>();
    c.SetProjection(engine::CameraProjection::Orthographic);
    c.SetOrthographicSize(10);
    // With an orthographic projection the height of 50 has no effect on the scale; it only keeps
    // the sea in front of the camera.
    cam->transform().SetPosition(Vec3(0, 50, 0));
    cam->transform().SetEulerAngles(Vec3(90, 0, 0));
    Add(std::move(cam));
    // The player stays at the origin, which the camera shows at the middle of the screen, pixel
    // (270, 480).
    player = &Add(std::make_unique<GameObject>("Player")).transform();
    target = &Add(std::make_unique<GameObject>("Port")).transform();
    auto root = Ui("Arrow");
    root->AddComponent<engine::UiImage>();
    root->AddComponent<Arrow>();
    auto t = std::make_shared<engine::Template>();
    t->SetRoot(std::move(root));
    auto hud = Ui("Arrows");
    arrows = &hud->AddComponent<EnemyArrow>();
    arrows->arrowTemplate = engine::AssetRef<engine::Template>(t);
    Add(std::move(hud));
    // Needs arrowTemplate to be set, since the new arrow is made from it. The tint given here must
    // show up later on the arrow's image.
    arrow = arrows->AddArrow(target, player, engine::Color(1, 0.8f, 0.2f, 1));
    ASSERT_NE(arrow, nullptr);
  }
  // Brings a negative reading into the range from 0 to 360, so that -135 and 225 compare as the
  // same heading.
  float AngleZ() const { return std::fmod(arrow->transform().EulerAngles().z + 360.f, 360.f); }

  // Plain pointers to objects the scene owns; they are set afresh in SetUp for each test.
  engine::Transform *player = nullptr, *target = nullptr;
  EnemyArrow* arrows = nullptr;
  Arrow* arrow = nullptr;
};

// The arrow keeps 80 pixels from the screen's edges, and its z angle is the bearing counted from
// screen right: 0 for right, 90 for up.
TEST_F(ArrowTest, OffScreenTargetsAreMarkedOnTheEdgeAlongTheirBearing) {
  EXPECT_FALSE(arrow->gameObject().ActiveSelf());  // hidden until a frame says otherwise
  target->SetPosition(Vec3(100, 0, 0));            // straight to the right
  engine::testing::RunFrames(1);
  ASSERT_TRUE(arrow->gameObject().ActiveSelf());
  // The target itself projects to 270 + 100 * 48 = 5070, far past the edge, and is held at 460.
  // Its height needs no clamping and stays in the middle.
  EXPECT_NEAR(arrow->transform().Position().x, 540 - 80, 0.01);
  EXPECT_NEAR(arrow->transform().Position().y, 480, 0.5);
  EXPECT_NEAR(AngleZ(), 0, 0.01);
  EXPECT_EQ(arrow->image->GetColor(), engine::Color(1, 0.8f, 0.2f, 1));

  target->SetPosition(Vec3(0, 0, 100));  // straight ahead
  engine::testing::RunFrames(1);
  EXPECT_NEAR(AngleZ(), 90, 0.01);
  EXPECT_NEAR(arrow->transform().Position().y, 960 - 80, 0.5);

  // Unclamped this is pixel (-1170, -960), so both axes are held at 80. Equal negative offsets
  // give a bearing of 225 degrees.
  target->SetPosition(Vec3(-30, 0, -30));  // behind on the left: clamped into the corner
  engine::testing::RunFrames(1);
  EXPECT_NEAR(arrow->transform().Position().x, 80, 0.01);
  EXPECT_NEAR(arrow->transform().Position().y, 80, 0.01);
  EXPECT_NEAR(AngleZ(), 225, 0.01);
}

// A target counts as visible until it is more than 10 pixels outside the screen, which keeps an
// arrow from showing for one that is barely out of sight.
TEST_F(ArrowTest, TargetsOnScreenOrJustPastItsEdgeOrGoneShowNoArrow) {
  struct Case {
    Vec3 at;
    bool shown;
  };
  // 48 px a unit from the middle (270): 5.8 units is 548 px, within the 10-pixel margin; 6 is 558.
  const Case cases[] = {{Vec3(2, 0, 2), false},
                        {Vec3(5.8f, 0, 0), false},
                        {Vec3(6, 0, 0), true},
                        {Vec3(0, 0, -9.9f), false},
                        {Vec3(0, 0, -10.5f), true}};
  // The vertical pair works the same way: -9.9 units is pixel 480 - 475.2 = 4.8, still on the
  // screen, while -10.5 is pixel -24, past the margin. As shown and hidden cases alternate, the
  // arrow has to switch both ways.
  for (const Case& c : cases) {
    target->SetPosition(c.at);
    engine::testing::RunFrames(1);
    EXPECT_EQ(arrow->gameObject().ActiveSelf(), c.shown) << c.at.x << ", " << c.at.z;
  }
  // Brings the arrow back first, so that the check after the next frame sees it being hidden and
  // not merely left hidden.
  target->SetPosition(Vec3(100, 0, 0));
  engine::testing::RunFrames(1);
  ASSERT_TRUE(arrow->gameObject().ActiveSelf());
  target->gameObject().SetActive(false);
  engine::testing::RunFrames(1);
  EXPECT_FALSE(arrow->gameObject().ActiveSelf());
  // Switched on again before it is destroyed, so that an inactive target cannot be the reason the
  // arrow stays hidden.
  target->gameObject().SetActive(true);
  engine::Destroy(&target->gameObject());
  // Destruction is not immediate; the second frame makes sure the arrow has run at least once with
  // its target gone.
  engine::testing::RunFrames(2);
  EXPECT_FALSE(arrow->gameObject().ActiveSelf());
  EXPECT_EQ(arrows->arrows.size(), 1u);  // hidden, not removed
}

// With both at the same point there is no direction to take a bearing from, so the arrow has to
// fall back on a rest pose instead of computing an angle.
TEST_F(ArrowTest, TargetOnThePlayerEasesTheArrowBackToNoRotation) {
  target->SetPosition(Vec3(0, 0, 100));
  engine::testing::RunFrames(1);
  arrow->transform().SetEulerAngles(Vec3(0, 0, 90));
  target->SetPosition(Vec3(0));
  // Called directly rather than through a frame, as a target this close is on the screen and its
  // arrow would be hidden. One step takes 90 degrees to about 75, inside the bounds below: it
  // neither snaps to 0 nor stands still.
  arrow->Rotation();  // a frame of 1/60 s moves it a sixth of the way
  float first = AngleZ();
  EXPECT_GT(first, 60);
  EXPECT_LT(first, 89);
  for (int i = 0; i < 200; ++i) arrow->Rotation();
  // The w part is the cosine of half the angle, so 1 means no rotation left. After 200 steps of
  // five sixths each the remainder is far below the tolerance.
  EXPECT_NEAR(arrow->transform().Rotation().w, 1, 1e-3);
}

// Builds a bar from a stored level and then reads its circles back as the children of its
// transform.
class LevelBarTest : public HudWidgetsTest {
 protected:
  // The level is stored before the bar's first frame, because that is when the circles are laid
  // out. A second call in one test adds another bar and points bar at it; the earlier one stays in
  // the scene.
  void Build(int level, bool withCurrentSprite = false) {
    Prefs::SetInt("CurrentLevel", level);
    auto circle = Ui("Circle");
    circle->AddComponent<engine::UiImage>();
    auto number = Ui("Number");
    number->AddComponent<engine::TextLabel>();
    circle->AddChild(std::move(number));
    auto t = std::make_shared<engine::Template>();
    t->SetRoot(std::move(circle));
    auto barObject = Ui("Bar");
    bar = &barObject->AddComponent<LevelBar>();
    bar->circleTemplate = engine::AssetRef<engine::Template>(t);
    bar->onSprite = engine::AssetRef<engine::Sprite>(on);
    bar->offSprite = engine::AssetRef<engine::Sprite>(off);
    if (withCurrentSprite) bar->currentSprite = engine::AssetRef<engine::Sprite>(now);
    Add(std::move(barObject));
    engine::testing::RunFrames(1);
  }
  // A child's index is the circle's index, which holds as long as the bar has no other children.
  engine::GameObject& Circle(int i) { return bar->transform().GetChild(i)->gameObject(); }
  float Width() { return static_cast<RectTransform&>(bar->transform()).SizeDelta().x; }

  // The three sprites differ in size as well as identity, so a test can tell whether a circle also
  // took the size of the sprite it was given.
  std::shared_ptr<engine::Sprite> on = std::make_shared<engine::Sprite>(nullptr, engine::Rect{0, 0, 80, 80});
  std::shared_ptr<engine::Sprite> off = std::make_shared<engine::Sprite>(nullptr, engine::Rect{0, 0, 64, 64});
  std::shared_ptr<engine::Sprite> now = std::make_shared<engine::Sprite>(nullptr, engine::Rect{0, 0, 72, 72});
  LevelBar* bar = nullptr;
};

// The stored level splits into a stage of five and a place within it: 7 is place 2 of the stage
// holding stored levels 5 to 9, shown to the player as 6 to 10.
TEST_F(LevelBarTest, CirclesBeforeTheLevelAreLitTheCurrentOneStandsOutWithItsNumber) {
  Build(7, true);  // five circles: 7 % 5 = 2
  ASSERT_EQ(bar->MaxValue(), 5);
  EXPECT_EQ(bar->Value(), 2);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    auto* image = Circle(i).GetComponent<engine::UiImage>();
    EXPECT_EQ(image->GetSprite(), i < 2 ? on.get() : i == 2 ? now.get() : off.get());
    // Each circle is as large as its own sprite and not as the template, so lit, current and dark
    // circles have different widths.
    EXPECT_EQ(static_cast<RectTransform&>(image->transform()).SizeDelta().x, i < 2 ? 80 : i == 2 ? 72 : 64);
    auto* number = Circle(i).GetComponentInChildren<engine::TextLabel>(true);
    EXPECT_EQ(number->Enabled(), i >= 2) << "the current level and the later ones carry their numbers";
    EXPECT_EQ(number->Text(), std::to_string(6 + i));  // levels 6 to 10 of this stage, counted from 1
    // Circles are spaced 100 apart by their centres, whatever their sprite's size: 50, 150 and so
    // on to 450, which fills the width of 500 checked below.
    EXPECT_EQ(static_cast<RectTransform&>(Circle(i).transform()).AnchoredPosition().x, 50 + 100 * i);
  }
  EXPECT_EQ(Width(), 500);
  // Without a sprite of its own the current circle wears the dark one.
  Build(7);
  // Circle now reads the second bar. Place 2 is the current level again, but with currentSprite
  // left empty it cannot be told from the later ones by its picture.
  EXPECT_EQ(Circle(2).GetComponent<engine::UiImage>()->GetSprite(), off.get());
}

// Shrinking must take effect within the call itself. The child count and width are read with no
// frame in between, so circles on their way out may no longer count as children.
TEST_F(LevelBarTest, ChangingTheCircleCountDestroysOrAddsFromTheEnd) {
  Build(0);
  // Remembered by address, to prove later that the circles kept were not rebuilt.
  engine::GameObject* first = &Circle(0);
  bar->SetMaxValue(3);
  EXPECT_EQ(bar->transform().ChildCount(), 3);
  EXPECT_EQ(Width(), 300);
  bar->SetMaxValue(5);  // in the same frame: the new circles follow the kept ones
  EXPECT_EQ(bar->transform().ChildCount(), 5);
  EXPECT_EQ(Width(), 500);
  EXPECT_EQ(&Circle(0), first);
  // A frame gives any postponed destruction its chance to run; it must take only the circles
  // removed earlier and none of the two added since.
  engine::testing::RunFrames(1);
  EXPECT_EQ(bar->transform().ChildCount(), 5);
}

// The bar shows the stored level and the one after it, while the caption counts from 1: a stored
// 99 reads as 99 and 100 on the bar and as level 100 in the caption. A negative stored value is
// treated as 0.
TEST_F(HudWidgetsTest, ProgressBarAndCaptionShowLevelsPastTheDigitTable) {
  struct Case {
    int stored;
    const char *current, *next, *caption;
  };
  const Case cases[] = {{0, "0", "1", "ui.level 1"},
                        {99, "99", "100", "ui.level 100"},
                        {150, "150", "151", "ui.level 151"},
                        {-3, "0", "1", "ui.level 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Stored before the widgets exist, since they take the level up in their first frame.
    Prefs::SetInt("CurrentLevel", c.stored);
    auto barObject = Ui("Progress");
    auto& bar = barObject->AddComponent<ProgressBar>();
    auto a = Ui("Current");
    auto b = Ui("Next");
    bar.currentLevelText = &a->AddComponent<engine::TextLabel>();
    bar.nextLevelText = &b->AddComponent<engine::TextLabel>();
    // Fetched now because the bar's object is about to be moved into the scene. The labels keep
    // their addresses through both moves.
    engine::TextLabel* current = bar.currentLevelText.Get();
    engine::TextLabel* next = bar.nextLevelText.Get();
    barObject->AddChild(std::move(a));
    barObject->AddChild(std::move(b));
    auto captionObject = Ui("Caption");
    auto* caption = &captionObject->AddComponent<engine::TextLabel>();
    captionObject->AddComponent<LevelText>();
    Add(std::move(barObject));
    Add(std::move(captionObject));
    engine::testing::RunFrames(1);
    EXPECT_EQ(current->Text(), c.current);
    EXPECT_EQ(next->Text(), c.next);
    EXPECT_EQ(caption->Text(), c.caption);  // no language loaded: the key shows as itself
    // Empties the scene, so the next case's widgets are the only ones running.
    scene().Clear();
  }
}

// The caption listens to a manager that outlives it. A subscription left behind would make a later
// language change call into a destroyed object.
TEST_F(HudWidgetsTest, CaptionEndsItsLanguageSubscriptionWithItself) {
  auto managerObject = std::make_unique<GameObject>("Languages");
  auto& manager = managerObject->AddComponent<LanguageManager>();
  Add(std::move(managerObject));
  // Counted before the caption exists and compared relatively, so other subscribers would not
  // upset the test.
  size_t before = manager.CurrentLanguage.SubscriberCount();
  auto captionObject = Ui("Caption");
  captionObject->AddComponent<engine::TextLabel>();
  captionObject->AddComponent<LevelText>();
  GameObject& caption = Add(std::move(captionObject));
  engine::testing::RunFrames(1);
  EXPECT_EQ(manager.CurrentLanguage.SubscriberCount(), before + 1);
  engine::Destroy(&caption);
  // The subscription ends when the destruction is carried out, which takes this frame.
  engine::testing::RunFrames(1);
  EXPECT_EQ(manager.CurrentLanguage.SubscriberCount(), before);
  manager.CurrentLanguage.SetValue(nullptr);  // a later language change reaches no dead caption
}

// Pages are matched to buttons by counting buttons and not children: "Map" is the third child but
// the second button, so pressing it must report 1 and open MapPage.
TEST_F(HudWidgetsTest, TabButtonsSelectPagesCountingOnlyButtons) {
  auto panelObject = Ui("Tabs");
  auto& panel = panelObject->AddComponent<TabPanel>();
  auto buttons = Ui("Buttons");
  auto pages = Ui("Pages");
  std::vector<engine::Button*> made;
  for (const char* name : {"Shop", "Label", "Map"}) {
    auto child = Ui(name);
    if (std::string(name) != "Label") made.push_back(&child->AddComponent<engine::Button>());
    buttons->AddChild(std::move(child));
  }
  std::vector<GameObject*> pageObjects;
  for (const char* name : {"ShopPage", "MapPage"}) {
    auto page = Ui(name);
    pageObjects.push_back(page.get());
    pages->AddChild(std::move(page));
  }
  // Both parents are set before the objects are moved and before the first frame, in which the
  // panel gathers its buttons and pages.
  panel.tabButtonsParent = &buttons->transform();
  panel.tabPagesParent = &pages->transform();
  panelObject->AddChild(std::move(buttons));
  panelObject->AddChild(std::move(pages));
  Add(std::move(panelObject));
  std::vector<int> selected;
  panel.OnPageSelected.Add([&](int i) { selected.push_back(i); });
  engine::testing::RunFrames(1);
  ASSERT_EQ(panel.Pages().size(), 2u);
  EXPECT_TRUE(pageObjects[0]->ActiveSelf());  // nothing chosen at start: the pages are as built
  EXPECT_TRUE(made[1]->Press());              // "Map", the second button
  EXPECT_FALSE(pageObjects[0]->ActiveSelf());
  EXPECT_TRUE(pageObjects[1]->ActiveSelf());
  EXPECT_TRUE(made[0]->Press());
  EXPECT_TRUE(pageObjects[0]->ActiveSelf());
  EXPECT_FALSE(pageObjects[1]->ActiveSelf());
  EXPECT_EQ(selected, (std::vector<int>{1, 0}));
  // Starts capturing just before the bad call, so the message can only come from that.
  engine::LogCapture log;
  // Index 2 is the first past the end of two pages. The request is refused with a message before
  // anything changes, so the page shown stays open.
  panel.SelectPage(2);
  EXPECT_TRUE(log.Contains("there is no page 2"));
  EXPECT_TRUE(pageObjects[0]->ActiveSelf());
}

// The shop opens on the page that is active as built, and its tab must read as the chosen one
// before any tap; a child without a button (a divider) is no tab and keeps its look.
TEST_F(HudWidgetsTest, TabLookLightsTheTabOfTheActivePageAndFollowsTheChoice) {
  auto panelObject = Ui("Shop");
  // Added ahead of the panel it follows, so the look may not depend on the panel being the earlier
  // component.
  auto& look = panelObject->AddComponent<TabLook>();
  auto& panel = panelObject->AddComponent<TabPanel>();
  auto lit = std::make_shared<engine::Sprite>();
  auto dim = std::make_shared<engine::Sprite>();
  auto divider = std::make_shared<engine::Sprite>();
  look.selectedSprite = engine::AssetRef<engine::Sprite>(lit);
  look.otherSprite = engine::AssetRef<engine::Sprite>(dim);
  auto buttons = Ui("Tabs");
  auto pages = Ui("Pages");
  std::map<std::string, engine::UiImage*> images;
  std::vector<engine::Button*> tabs;
  for (const char* name : {"ShipTab", "Divider", "ExtrasTab"}) {
    auto child = Ui(name);
    images[name] = &child->AddComponent<engine::UiImage>();
    // All three images start with the divider's sprite. A tab the look has handled shows lit or
    // dim, and one it left alone still shows this.
    images[name]->SetSprite(divider);
    if (std::string(name) != "Divider") tabs.push_back(&child->AddComponent<engine::Button>());
    buttons->AddChild(std::move(child));
  }
  for (const char* name : {"Ship", "Extras"}) {
    auto page = Ui(name);
    // Leaves Ship as the only active page, which is the look's sole clue to the chosen tab before
    // any press.
    if (std::string(name) == "Extras") page->SetActive(false);
    pages->AddChild(std::move(page));
  }
  panel.tabButtonsParent = &buttons->transform();
  panel.tabPagesParent = &pages->transform();
  panelObject->AddChild(std::move(buttons));
  panelObject->AddChild(std::move(pages));
  GameObject& shop = Add(std::move(panelObject));
  engine::testing::RunFrames(1);
  EXPECT_EQ(images["ShipTab"]->GetSprite(), lit.get()) << "the page active as built";
  EXPECT_EQ(images["ExtrasTab"]->GetSprite(), dim.get());
  EXPECT_TRUE(tabs[1]->Press());
  EXPECT_EQ(images["ShipTab"]->GetSprite(), dim.get());
  EXPECT_EQ(images["ExtrasTab"]->GetSprite(), lit.get());
  EXPECT_EQ(images["Divider"]->GetSprite(), divider.get()) << "no button, no tab";
  // Takes the look and the panel down together with a choice made, and runs the frame that carries
  // it out; the test passes if that goes through without trouble.
  engine::Destroy(&shop);
  engine::testing::RunFrames(1);
}

// The curve rises from 1 at 0 s to 2 at 2 s, so its value is 1 + t / 2. Each frame shows the value
// first and advances the time afterwards, so the second half-second frame shows t = 0.5, a scale
// of 1.25.
TEST_F(HudWidgetsTest, BreathingFollowsItsCurveAndRestartsAtItsLastKey) {
  auto object = Ui("Pulse");
  auto& breath = object->AddComponent<BreathAnimationUI>();
  breath.curve = engine::AnimationCurve::Linear(0, 1, 2, 2);
  GameObject& g = Add(std::move(object));
  engine::testing::RunFrames(1, 0.5f);  // shows the value at 0, then moves on
  // The length of a breath comes from the time of the curve's last key and is not set separately.
  EXPECT_EQ(breath.totalTime, 2);
  engine::testing::RunFrames(1, 0.5f);
  EXPECT_NEAR(g.transform().LocalScale().x, 1.25f, 1e-4);
  // The curve drives x and y only. The scale's z is written as 0, which a flat widget does not
  // show.
  EXPECT_EQ(g.transform().LocalScale().z, 0.f);
  // Time goes from 1 to 1.5 to 2. On reaching the last key it restarts, so the next frame shows
  // the curve's first value again.
  engine::testing::RunFrames(2, 0.5f);  // reaches 2 s: back to 0
  EXPECT_NEAR(breath.currentTime, 0, 1e-5);
  engine::testing::RunFrames(1, 0.5f);
  EXPECT_NEAR(g.transform().LocalScale().y, 1.f, 1e-4);
}

// One cycle is a sweep of 0.5 s and a rest of 1 s. The checks are placed well inside each phase,
// so that a frame more or less at a boundary does not decide the result.
TEST_F(HudWidgetsTest, FlareSweepsRestsAndSweepsAgain) {
  auto object = Ui("Flare");
  auto& flare = object->AddComponent<FlareAnimation>();
  flare.startPosX = -100;
  flare.endPosX = 100;
  flare.animationTime = 0.5f;
  flare.animationDelayTime = 1;
  auto& rect = static_cast<RectTransform&>(Add(std::move(object)).transform());
  engine::testing::RunFrames(1, 0.1f);
  EXPECT_EQ(rect.AnchoredPosition().x, -100);
  // Three fifths of the way from -100 to 100 is -100 + 0.6 * 200 = 20.
  engine::testing::RunFrames(3, 0.1f);  // linear: 0.3 s of 0.5 s
  EXPECT_NEAR(rect.AnchoredPosition().x, 20, 0.5);
  // This runs to 0.6 s, past the end of the sweep: the flare must stop exactly on endPosX and not
  // overshoot.
  engine::testing::RunFrames(3, 0.1f);
  EXPECT_EQ(rect.AnchoredPosition().x, 100);
  engine::testing::RunFrames(5, 0.1f);  // resting
  EXPECT_EQ(rect.AnchoredPosition().x, 100);
  // About 1.9 s after the start, with the rest over at about 1.5 s. The position is only bounded,
  // because it depends on which frame the new sweep began in.
  engine::testing::RunFrames(8, 0.1f);  // the rest is over: sweeping again from the start
  EXPECT_LT(rect.AnchoredPosition().x, 100);
  EXPECT_GE(rect.AnchoredPosition().x, -100);
  engine::testing::RunFrames(5, 0.1f);  // the second sweep has landed and rests again
  EXPECT_EQ(rect.AnchoredPosition().x, 100);
}

// Each list holds a single sprite, so the result is certain however an entry is picked.
TEST_F(HudWidgetsTest, EmojiComesFromTheListItsFlagNames) {
  auto happy = std::make_shared<engine::Sprite>();
  auto sad = std::make_shared<engine::Sprite>();
  auto art = std::make_shared<ArtInstaller>();
  art->PositiveEmoji.emplace_back(happy);
  art->NegativeEmoji.emplace_back(sad);
  auto managerObject = std::make_unique<GameObject>("GameManager");
  managerObject->AddComponent<GameManager>().artInstaller = engine::AssetRef<ArtInstaller>(art);
  // The manager enters the scene before the emoji objects, whose sprites come from its art lists.
  Add(std::move(managerObject));
  for (bool positive : {true, false}) {
    auto object = Ui("Emoji");
    auto* image = &object->AddComponent<engine::UiImage>();
    // The flag is set before the object's first frame, in which the picture is chosen.
    object->AddComponent<EmojiSetter>().isPositive = positive;
    Add(std::move(object));
    engine::testing::RunFrames(1);
    EXPECT_EQ(image->GetSprite(), positive ? happy.get() : sad.get());
  }
}

TEST_F(HudWidgetsTest, LongTextsShrinkToOneLineAndShortOnesGetTheirSizeBack) {
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);  // the shipped font measures the text
  auto object = Ui("Name");
  static_cast<RectTransform&>(object->transform()).SetSizeDelta({200, 40});
  auto* label = &object->AddComponent<engine::TextLabel>();
  // Set before FitText is added: this is the size it must treat as the full one and come back to.
  label->SetFontSize(26);
  label->SetText("Short");
  auto& fit = object->AddComponent<FitText>();
  fit.minFontSize = 12;
  Add(std::move(object));
  engine::testing::RunFrames(1);
  // A text that fits is left alone, neither shrunk nor enlarged to fill the 200 units.
  EXPECT_EQ(label->FontSize(), 26);
  label->SetText("Größerer Laderaum");  // a language change, say
  engine::testing::RunFrames(1);
  EXPECT_LT(label->FontSize(), 26);
  EXPECT_GE(label->FontSize(), 12);
  EXPECT_LE(label->PreferredSize().x, 200) << "on one line, inside the rect";
  EXPECT_FALSE(label->Wrapping());
  // The label holds a reduced size by now, so getting 26 back requires the original size to be
  // remembered rather than taken from the label again.
  label->SetText("Short");
  engine::testing::RunFrames(1);
  EXPECT_EQ(label->FontSize(), 26);
}

// One call to Toggle has to change three things together: the audio state, the stored value and
// the picture. No frame runs between the call and the checks.
TEST_F(HudWidgetsTest, MuteToggleStoresTheChoiceAndShowsIt) {
  auto on = std::make_shared<engine::Sprite>();
  auto off = std::make_shared<engine::Sprite>();
  auto object = Ui("Sound");
  auto* image = &object->AddComponent<engine::UiImage>();
  auto& toggle = object->AddComponent<MuteToggle>();
  toggle.soundOnSprite = engine::AssetRef<engine::Sprite>(on);
  toggle.soundOffSprite = engine::AssetRef<engine::Sprite>(off);
  Add(std::move(object));
  // The mute state belongs to Audio as a whole and not to this scene, so it is set explicitly
  // before the toggle first shows it.
  engine::Audio::SetMuted(false);
  engine::testing::RunFrames(1);
  EXPECT_EQ(image->GetSprite(), on.get());
  toggle.Toggle();
  EXPECT_TRUE(engine::Audio::Muted());
  EXPECT_EQ(Prefs::GetInt(engine::Audio::kMutedKey), 1);
  EXPECT_EQ(image->GetSprite(), off.get());
  toggle.Toggle();
  EXPECT_EQ(Prefs::GetInt(engine::Audio::kMutedKey), 0);
  EXPECT_EQ(image->GetSprite(), on.get());
  // Audio is static and is not part of the fixture's world, so the test closes it itself.
  engine::Audio::Shutdown();
}

}  // namespace
