// The UI canvas: layout of rect transforms, the event system, buttons, the joystick, images and their
// fills, fonts and rich text; pixels of a filled image and of labels through the offscreen context.
//
// Sections: helpers · layout · event system · joystick · images · fonts and rich text · pixels.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/render/ui_batch.h"
#include "engine/serialize/json_visitors.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font_asset.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "support/offscreen.h"
#include "support/world.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

// ---- helpers ---------------------------------------------------------------------------------------

struct RectDef {
  // With equal anchors, size is the box's own size. With anchors set apart, size is added to the
  // span between them, so (-20, -40) on a full stretch gives 520 x 920. The defaults give a 100 x
  // 100 box in the middle of the parent.
  Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0}, size{100, 100};
};

// The scene takes ownership, so callers hold plain references. A null parent makes a scene root,
// which is how the canvases are made. The cast is sound because the object is built here with a
// RectTransform.
GameObject& MakeUi(const std::string& name, Transform* parent, const RectDef& r = {}) {
  GameObject& g = Scene::Active().Adopt(std::make_unique<GameObject>(name, std::make_unique<RectTransform>()), parent);
  auto& rt = static_cast<RectTransform&>(g.transform());
  rt.SetAnchorMin(r.anchorMin);
  rt.SetAnchorMax(r.anchorMax);
  rt.SetPivot(r.pivot);
  rt.SetSizeDelta(r.size);
  rt.SetAnchoredPosition(r.position);
  return g;
}

// Unchecked cast: pass objects made by MakeUi, not ones from CreateGameObject, which are not built
// with a RectTransform here.
RectTransform& Rt(GameObject& g) { return static_cast<RectTransform&>(g.transform()); }

// Layout is float arithmetic, so a thousandth of a pixel is allowed; the label tells which table
// row or step failed.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

// Records every pointer event it gets.
class EventRecorder : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler {
 public:
  // Kept as strings in order of arrival, so one comparison checks both which events came and their
  // sequence.
  std::vector<std::string> events;
  void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
  void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
  // Only the drag entry carries data: the delta of that event. Whole numbers print without a
  // decimal point, as in "drag 15,0".
  void OnDrag(PointerEventData& e) override { events.push_back(fmt::format("drag {},{}", e.delta.x, e.delta.y)); }
  void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};

// A click target for content call lists.
class UiTestClickTarget : public Component {
 public:
  int hits = 0;
  void Hit() { ++hits; }
};
// Call lists name their method by string, so Hit must be registered under that name to be found.
// "Nope" in the call list test is deliberately not registered.
ENGINE_REGISTER_COMPONENT(UiTestClickTarget).Method("Hit", &UiTestClickTarget::Hit);

// A world with a 540 x 960 screen, a canvas of one pixel per unit and an event system.
class UiTest : public testing::WorldTest {
 protected:
  // The base goes first because MakeUi puts objects into the active scene. Constant pixel size
  // keeps one unit at one pixel, so tests can write rects and pointer positions in the same
  // numbers; a test that switches the scaler has to convert.
  void SetUp() override {
    WorldTest::SetUp();
    Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    Screen::SetSize(Vec2(540, 960), 160);
    canvasObject = &MakeUi("Canvas", nullptr);
    canvas = &canvasObject->AddComponent<Canvas>();
    scaler = &canvasObject->AddComponent<CanvasScaler>();
    scaler->SetMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    events = &scene().CreateGameObject("EventSystem").AddComponent<EventSystem>();
  }

  Transform* Root() { return &canvasObject->transform(); }
  void Layout() { Canvas::ForceUpdateCanvases(); }
  // One frame with the input fed since the last.
  void Frame() {
    // BeginFrame comes before the frame runs, so that the frame sees what FeedPointer was given.
    // Several feeds before one Frame() arrive together, which the one-frame tap test uses.
    Input::BeginFrame();
    testing::RunFrames(1);
  }
  // Each pointer helper feeds one phase and runs one frame. Positions are screen pixels with y
  // growing upwards from the bottom.
  void Down(Vec2 p, int finger = 0) {
    Input::FeedPointer(finger, p, TouchPhase::Began);
    Frame();
  }
  void MoveTo(Vec2 p, int finger = 0) {
    Input::FeedPointer(finger, p, TouchPhase::Moved);
    Frame();
  }
  void Up(Vec2 p, int finger = 0) {
    Input::FeedPointer(finger, p, TouchPhase::Ended);
    Frame();
  }
  // Press and release fall in two separate frames, both with finger 0.
  void Tap(Vec2 p) {
    Down(p);
    Up(p);
  }
  // The new image takes raycasts until SetRaycastTarget(false) is called, and the event tests rely
  // on that to make their boxes hittable.
  UiImage& Image(GameObject& g, Color c = Color(1, 1, 1)) {
    auto& img = g.AddComponent<UiImage>();
    img.SetColor(c);
    return img;
  }

  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
  EventSystem* events = nullptr;
};

// ---- layout ------------------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  RectDef def;
  Rect want;  // screen pixels on 540 x 960 at one pixel per unit
};

TEST_F(UiTest, AnchorsPivotPositionAndSizeGiveTheScreenRect) {
  // Worked row, "partial anchors": x runs from .25 to .75 of 540, that is 135 to 405, so 270 wide,
  // and position 10 shifts it to 145; y runs from 0 to 480. "Top bar": width is 540 - 40 = 500,
  // and the top edge hangs 10 below 960, so an 80 high bar starts at 870.
  const LayoutCase cases[] = {
      {"centred", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}}, {220, 455, 100, 50}},
      {"bottom-left corner", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}}, {10, 20, 100, 50}},
      {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}}, {430, 890, 100, 50}},
      {"stretched with margins", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}}, {10, 20, 520, 920}},
      {"top bar", {{0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {-40, 80}}, {20, 870, 500, 80}},
      {"pivot top-left at the centre", {{.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {100, 50}}, {270, 430, 100, 50}},
      {"partial anchors", {{.25f, 0}, {.75f, .5f}, {.5f, .5f}, {10, 0}, {0, 0}}, {145, 0, 270, 480}},
  };
  // Boxes from earlier rows stay under the canvas; each rect depends on the parent and not on its
  // siblings, so they do not disturb later rows.
  for (const LayoutCase& c : cases) {
    GameObject& g = MakeUi(c.name, Root(), c.def);
    Layout();
    ExpectRect(Rt(g).ScreenRect(), c.want, c.name);
    // The transform's world position is the pivot, in screen pixels.
    Vec3 p = g.transform().Position();
    // For "top bar" the pivot (.5, 1) gives x = 20 + 500 * .5 = 270 and y = 870 + 80 = 950.
    EXPECT_NEAR(p.x, c.want.x + c.want.width * c.def.pivot.x, 1e-3f) << c.name;
    EXPECT_NEAR(p.y, c.want.y + c.want.height * c.def.pivot.y, 1e-3f) << c.name;
  }
}

TEST_F(UiTest, ChildrenLayOutInTheirParentsRectAndScale) {
  GameObject& parent = MakeUi("Panel", Root(), {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200}});
  GameObject& child = MakeUi("Fill", &parent.transform(), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}});
  Layout();
  ExpectRect(Rt(child).ScreenRect(), {110, 110, 180, 180}, "child inside");
  // The pivot is the panel's lower left corner at (100, 100), which stays put. The child's margin
  // of 10 becomes 20 and its 180 becomes 360, hence 120 and 360 below.
  parent.transform().SetLocalScale(Vec3(2, 2, 1));  // scales about the parent's pivot
  Layout();
  ExpectRect(Rt(child).ScreenRect(), {120, 120, 360, 360}, "child of a scaled parent");
}

TEST_F(UiTest, CanvasScalerMatchesWidthHeightOrBetween) {
  // Match 0 follows the width ratio and 1 the height ratio. Between them the blend is geometric:
  // 1080 x 960 against 1080 x 1920 has ratios 1 and .5, and match .5 gives the root of .5, about
  // .707, where a plain average would give .75. With equal ratios, as in the last row, match makes
  // no difference.
  struct Case {
    Vec2 screen;
    float match, want;
  } cases[] = {{{540, 960}, 0, .5f},
               {{540, 960}, 1, .5f},
               {{1080, 960}, 0, 1.f},
               {{1080, 960}, 1, .5f},
               {{1080, 960}, .5f, 0.70710678f},
               {{2160, 3840}, .3f, 2.f}};
  scaler->SetMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  for (const Case& c : cases) {
    scaler->SetMatchWidthOrHeight(c.match);
    // ScaleFactorFor takes the screen size as an argument, so the table runs without resizing the
    // real screen.
    EXPECT_NEAR(scaler->ScaleFactorFor(c.screen), c.want, 1e-5f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  // Units are reference pixels: a 200 x 100 centred box on a half-size screen covers 100 x 50 pixels.
  scaler->SetMatchWidthOrHeight(0);
  GameObject& box = MakeUi("Box", Root(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}});
  Layout();
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), .5f);
  ExpectRect(Rt(box).ScreenRect(), {220, 455, 100, 50}, "scaled box");
}

TEST_F(UiTest, ANewScreenSizeKeepsAnchoredPositions) {
  GameObject& corner = MakeUi("Corner", Root(), {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}});
  Layout();
  Screen::SetSize(Vec2(1080, 1920), 160);
  Layout();
  // The top right corner moved with the screen: 1080 - 10 - 100 = 970 and 1920 - 20 - 50 = 1850.
  // The size stays 100 x 50 because this canvas does not scale.
  ExpectRect(Rt(corner).ScreenRect(), {970, 1850, 100, 50}, "after resize");
  // Laying out for a new screen must not write back into the authored position.
  EXPECT_EQ(Rt(corner).AnchoredPosition(), Vec2(-10, -20));
}

TEST_F(UiTest, MovingTheTransformMovesTheElementAndItsAnchoredPosition) {
  GameObject& coin = MakeUi("Coin", Root(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {40, 40}});
  Layout();
  coin.transform().SetPosition(Vec3(100, 200, 0));  // screen pixels, as coin flights move them
  // Checked before the next Layout: the setter has to update the anchored position at once. Anchor
  // and pivot sit at the screen centre (270, 480), so the result is (-170, -280).
  EXPECT_EQ(Rt(coin).AnchoredPosition(), Vec2(100 - 270, 200 - 480));
  Layout();
  EXPECT_EQ(Rt(coin).ScreenRect().Center(), Vec2(100, 200));
  // And the other way round: the anchored position wins when it is written last.
  Rt(coin).SetAnchoredPosition(Vec2(10, 0));
  // Again before Layout: the world position follows straight away, 270 + 10.
  EXPECT_NEAR(coin.transform().Position().x, 280, 1e-3f);
  Layout();
  EXPECT_EQ(Rt(coin).ScreenRect().Center(), Vec2(280, 480));
}

TEST_F(UiTest, SizeWithCurrentAnchorsKeepsStretchedAnchors) {
  GameObject& bar = MakeUi("Bar", Root(), {{0, .5f}, {1, .5f}, {.5f, .5f}, {0, 0}, {0, 40}});
  Rt(bar).SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
  Layout();
  EXPECT_NEAR(Rt(bar).ScreenRect().width, 300, 1e-3f);
  // On stretched anchors the width is span plus size delta, so 300 on a 540 span needs a delta of
  // -240. The anchors themselves are left alone.
  EXPECT_NEAR(Rt(bar).SizeDelta().x, 300 - 540, 1e-3f);
}

TEST_F(UiTest, ARotatedElementIsHitOnlyInsideItsShape) {
  GameObject& diamond = MakeUi("Diamond", Root(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}});
  Image(diamond);
  // Turned by 45 degrees, the square covers the points whose horizontal and vertical distances
  // from the centre add up to at most 70.7. The tip test has 0 + 65 and is inside; the corner test
  // has 45 + 45 = 90 and is outside.
  diamond.transform().SetLocalEulerAngles(Vec3(0, 0, 45));
  Layout();
  EXPECT_TRUE(Rt(diamond).ContainsScreenPoint({270, 480}));
  EXPECT_TRUE(Rt(diamond).ContainsScreenPoint({270, 480 + 65}));        // a tip reaches 70.7 up
  EXPECT_FALSE(Rt(diamond).ContainsScreenPoint({270 + 45, 480 + 45}));  // inside the box, outside the shape
  // The raycast has to use the same rotated shape as ContainsScreenPoint. Nothing else lies under
  // the point, so it finds no object.
  EXPECT_EQ(EventSystem::RaycastObject({270 + 45, 480 + 45}), nullptr);
}

// ---- event system ------------------------------------------------------------------------------------

TEST_F(UiTest, TheTopmostTargetGetsTheClick) {
  // Both boxes share one rect, so drawing order alone decides who is hit.
  RectDef over{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 200}};
  GameObject& below = MakeUi("Below", Root(), over);
  GameObject& above = MakeUi("Above", Root(), over);  // later sibling: drawn on top
  Image(below);
  Image(above);
  auto& b = below.AddComponent<EventRecorder>();
  auto& a = above.AddComponent<EventRecorder>();
  // There is no Layout() call here, unlike in the layout tests: a tap has to find freshly made
  // elements without help.
  Tap({270, 480});
  EXPECT_EQ(a.events, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_TRUE(b.events.empty());

  // A later canvas with a higher sorting order covers both.
  GameObject& top = MakeUi("Popup", nullptr);
  top.AddComponent<Canvas>().SetSortingOrder(5);
  // The second canvas has its own scaler, which needs the same mode for the panel's units to stay
  // pixels.
  top.AddComponent<CanvasScaler>().SetMode(CanvasScaler::ScaleMode::ConstantPixelSize);
  GameObject& panel = MakeUi("Panel", &top.transform(), over);
  Image(panel);
  auto& p = panel.AddComponent<EventRecorder>();
  // The first tap left three entries; without clearing them the emptiness check below would fail.
  a.events.clear();
  Tap({270, 480});
  EXPECT_EQ(p.events, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_TRUE(a.events.empty());
}

TEST_F(UiTest, AGraphicThatIsNoTargetLetsTheTouchThrough) {
  RectDef over{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 200}};
  GameObject& button = MakeUi("Button", Root(), over);
  Image(button);
  auto& rec = button.AddComponent<EventRecorder>();
  // A later sibling with the same rect lies over the button, so the tap can reach the button only
  // because the glow is not a target.
  GameObject& decoration = MakeUi("Glow", Root(), over);
  Image(decoration).SetRaycastTarget(false);
  Tap({270, 480});
  EXPECT_EQ(rec.events, (std::vector<std::string>{"down", "up", "click"}));

  // A target without handlers still takes the hit: nothing reaches the button behind it.
  GameObject& blocker = MakeUi("Blocker", Root(), over);
  Image(blocker);
  rec.events.clear();
  Tap({270, 480});
  EXPECT_TRUE(rec.events.empty());
  // The query by position needs no press. The boxes span 170 to 370 by 380 to 580, so (10, 10) is
  // over none of them.
  EXPECT_TRUE(events->IsPointerOverUI(Vec2(270, 480)));
  EXPECT_FALSE(events->IsPointerOverUI(Vec2(10, 10)));
}

TEST_F(UiTest, EventsBubbleFromAChildGraphicToItsParentsHandler) {
  GameObject& button = MakeUi("Button", Root(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 80}});
  Image(button);
  auto& rec = button.AddComponent<EventRecorder>();
  GameObject& icon = MakeUi("Icon", &button.transform(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {40, 40}});
  Image(icon);  // a raycast target with no handler of its own
  // The tap point lies on the icon, which is drawn over its parent. The icon is what gets hit, and
  // the search for a handler goes up from there to the button.
  Tap({270, 480});
  EXPECT_EQ(rec.events, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(UiTest, ReleasingElsewhereCancellingOrTappingInOneFrame) {
  GameObject& button = MakeUi("Button", Root(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}});
  Image(button);
  auto& rec = button.AddComponent<EventRecorder>();
  // The recorder handles drags too, and moving from (270, 480) to (10, 10) covers about 537
  // pixels. A threshold of 1000 keeps begin, drag and end out of the expected lists.
  events->SetDragThreshold(1000);  // keep drags out of this test

  Down({270, 480});
  // The argument here is a finger id, not a position: the question is where finger 0 is while it
  // is held. After the release below the answer is false.
  EXPECT_TRUE(events->IsPointerOverUI(0));
  Up({10, 10});  // released off the button: up, no click
  EXPECT_EQ(rec.events, (std::vector<std::string>{"down", "up"}));
  EXPECT_FALSE(events->IsPointerOverUI(0));

  rec.events.clear();
  Down({270, 480});
  // Cancelled right over the button, where an ordinary release would click. The handler still gets
  // its "up" so that it can leave the pressed state, but no click.
  Input::FeedPointer(0, {270, 480}, TouchPhase::Canceled);
  Frame();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"down", "up"}));

  rec.events.clear();
  // Both phases are fed before one Frame(), so a touch shorter than a frame must still give the
  // full sequence.
  Input::FeedPointer(0, {270, 480}, TouchPhase::Began);
  Input::FeedPointer(0, {270, 480}, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(UiTest, DragBeginsPastTheThresholdAndTakesThePointerFromAButton) {
  GameObject& list = MakeUi("List", Root(), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
  Image(list);
  auto& drag = list.AddComponent<EventRecorder>();
  // The press lands on this button, which sits inside the list. The list is the one that handles
  // drags, so the drag has to be found by going up from the pressed object.
  GameObject& item = MakeUi("Item", &list.transform(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}});
  Image(item);
  auto& button = item.AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  Down({270, 480});
  MoveTo({275, 480});  // 5 px: below the 10 px threshold
  EXPECT_TRUE(drag.events.empty());
  // This move is 20 pixels from the press, past the threshold. Begin and the first drag arrive in
  // the same frame, and the delta is counted from the last pointer position (275 to 290 is 15),
  // not from the press.
  MoveTo({290, 480});
  EXPECT_EQ(drag.events, (std::vector<std::string>{"begin", "drag 15,0"}));
  MoveTo({290, 470});
  // The release is still inside the item, so the missing click comes from the drag and not from
  // letting go elsewhere.
  Up({290, 470});
  EXPECT_EQ(drag.events, (std::vector<std::string>{"begin", "drag 15,0", "drag 0,-10", "end"}));
  EXPECT_EQ(clicks, 0);  // the drag took the press over

  // A short tap on the same button is a click.
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ButtonRunsItsCallListThenListenersAndOnlyWhenInteractable) {
  GameObject& target = scene().CreateGameObject("Target");
  auto& t = target.AddComponent<UiTestClickTarget>();
  GameObject& g = MakeUi("Play", Root(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}});
  auto& img = Image(g);
  auto& button = g.AddComponent<Button>();
  std::vector<std::string> order;
  // The receiver must have the method registered under this name; the call is made through the
  // registry and not through a function pointer.
  button.onClick.AddCall(&t, "Hit");
  // The listener reads the hit count to learn its turn: 1 means that the call list has already
  // run, 0 would mean that the listener came first.
  button.onClick.AddListener([&] { order.push_back(t.hits == 1 ? "listener after call" : "listener first"); });

  Down({270, 480});
  // Any tint other than white passes, so the pressed colour can change without breaking the test.
  // After the release the tint must be exactly white again.
  EXPECT_NE(img.Tint(), Color(1, 1, 1, 1));  // pressed tint
  Up({270, 480});
  EXPECT_EQ(t.hits, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"listener after call"}));
  EXPECT_EQ(img.Tint(), Color(1, 1, 1, 1));

  button.SetInteractable(false);
  Tap({270, 480});
  EXPECT_EQ(t.hits, 1);
  button.SetInteractable(true);
  // The button's own flag is back on, so the group alone has to stop the tap.
  g.AddComponent<CanvasGroup>().SetInteractable(false);
  Tap({270, 480});
  EXPECT_EQ(t.hits, 1);
  // Press() is the way in from code. It obeys the same condition as a tap and reports by its
  // result whether the button was pressed.
  EXPECT_FALSE(button.Press());
}

TEST_F(UiTest, ButtonCallListFromContentAndItsMistakes) {
  GameObject& target = scene().CreateGameObject("Target");
  auto& t = target.AddComponent<UiTestClickTarget>();
  GameObject& g = MakeUi("Play", Root());
  Image(g);
  auto& button = g.AddComponent<Button>();

  // The list as a content file gives it; references are resolved by the loader's resolver.
  Json j = Json::parse(R"({"onClick": [{"target": "#Target:UiTestClickTarget", "method": "Hit"},
                                       {"target": "#Target:UiTestClickTarget", "method": "Nope"},
                                       {"target": null, "method": "Hit"}]})");
  std::vector<ContentError> errors;
  // The resolver answers whatever reference it is asked about with t, so the path strings are not
  // looked up in the scene. The entry whose target is null still ends up without one, as the log
  // check below shows.
  JsonFieldReader reader(j, "test.json", "Play/Button", errors, [&](std::string_view, std::string&) -> Object* { return &t; });
  button.Visit(reader);
  // A wrong method name or a null target is no reading error: all three entries are kept, in
  // order, and the mistakes come out in OnCreate.
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  ASSERT_EQ(button.onClick.Calls().size(), 3u);

  LogCapture log;
  button.OnCreate();  // what a scene load runs: mistakes show before anyone taps
  EXPECT_TRUE(log.Contains("onClick[1]: UiTestClickTarget on Target has no registered method \"Nope\""));
  EXPECT_TRUE(log.Contains("onClick[2] (Hit) has no target"));
  // Cleared so that the error count at the end covers Press alone and not the messages from
  // OnCreate.
  log.Clear();
  // Press succeeds although two of its three calls cannot run; a bad entry must not stop the good
  // ones.
  EXPECT_TRUE(button.Press());
  EXPECT_EQ(t.hits, 1);  // the good call ran; the bad ones were logged and skipped
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// ---- joystick ------------------------------------------------------------------------------------------

class JoystickTest : public UiTest {
 protected:
  // The stick is 200 units wide with its pivot at (150, 150), so its radius is 100. The handle is
  // anchored to the stick's centre, which makes its anchored position the offset from that centre.
  void SetUp() override {
    UiTest::SetUp();
    stickObject = &MakeUi("Joystick", Root(), {{0, 0}, {0, 0}, {.5f, .5f}, {150, 150}, {200, 200}});
    Image(*stickObject);
    handleObject = &MakeUi("Handle", &stickObject->transform(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {80, 80}});
    // The handle takes no hits, so a press on it lands on the stick's own image.
    Image(*handleObject).SetRaycastTarget(false);
    // No call here hands the handle to the joystick. The component is added once the child exists,
    // and the tests expect it to move that child.
    stick = &stickObject->AddComponent<Joystick>();
  }
  static void ExpectVec(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  }
  GameObject* stickObject = nullptr;
  GameObject* handleObject = nullptr;
  Joystick* stick = nullptr;
};

TEST_F(JoystickTest, HandleFollowsThePointerWithinTheRadius) {
  Down({200, 150});  // half a radius right of the centre: no drag threshold for the stick
  ExpectVec(stick->Direction(), {.5f, 0}, "press");
  ExpectVec(Rt(*handleObject).AnchoredPosition(), {50, 0}, "handle at press");
  // The offset is (0, 300), three radii long. The direction is cut to (0, 1) and the handle stops
  // at 100 units.
  MoveTo({150, 450});  // far above: cut to length 1
  ExpectVec(stick->Direction(), {0, 1}, "beyond the rim");
  ExpectVec(Rt(*handleObject).AnchoredPosition(), {0, 100}, "handle on the rim");
  // Offset (30, 40) over the radius of 100 gives (.3, .4), which is inside the rim and so not
  // normalised.
  MoveTo({180, 190});
  ExpectVec(stick->Direction(), {.3f, .4f}, "inside");
  EXPECT_TRUE(stick->Held());
  Up({180, 190});
  ExpectVec(stick->Direction(), {0, 0}, "released");
  ExpectVec(Rt(*handleObject).AnchoredPosition(), {0, 0}, "handle back");
  EXPECT_FALSE(stick->Held());
}

TEST_F(JoystickTest, DeadZoneSecondFingerAndDeactivation) {
  stick->SetDeadZone(.2f);
  // Offset 10 over radius 100 is .1, below the dead zone of .2: the direction is zero while the
  // handle still moves.
  Down({160, 150});
  ExpectVec(stick->Direction(), {0, 0}, "inside the dead zone");
  ExpectVec(Rt(*handleObject).AnchoredPosition(), {10, 0}, "the handle still shows the finger");
  // Had this finger taken the stick, the direction would be (0, 1), straight up.
  Down({150, 250}, 1);  // a second finger on the stick does not take it
  ExpectVec(stick->Direction(), {0, 0}, "second finger");
  // The direction is the plain offset, -50 / 100. Outside the dead zone the value is not rescaled;
  // rescaling would give (.5 - .2) / .8 = .375.
  MoveTo({150, 100});
  ExpectVec(stick->Direction(), {0, -.5f}, "first finger still drives");
  // Both fingers are still down at this point, so switching the object off has to drop the hold by
  // itself, without waiting for a release.
  stickObject->SetActive(false);
  stickObject->SetActive(true);
  ExpectVec(stick->Direction(), {0, 0}, "after deactivation");
}

TEST_F(JoystickTest, SetDirectionIsClampedAndWorksAtAnyCanvasScale) {
  // The vector has length 5 and is shortened to length 1 with its direction kept: (.6, .8), which
  // puts the handle at (60, 80).
  stick->SetDirection({3, 4});
  ExpectVec(stick->Direction(), {.6f, .8f}, "clamped");
  Layout();
  ExpectVec(Rt(*handleObject).AnchoredPosition(), {60, 80}, "handle placed");
  // A vector shorter than 1 is passed on unchanged, not stretched to the rim.
  stick->SetDirection({.1f, 0});
  ExpectVec(stick->Direction(), {.1f, 0}, "short");

  // Half-size screen for a 1080-wide design: 200 units are 100 pixels, so 25 pixels is half a radius.
  scaler->SetMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  Layout();
  Vec2 centre = Rt(*stickObject).ScreenRect().Center();
  EXPECT_EQ(centre, Vec2(75, 75));
  // At scale .5 the stick's centre is at 75 pixels, and 25 pixels are 50 units against a radius of
  // 100 units. Dividing pixels by the radius in units would give .25 here.
  Down(centre + Vec2(0, 25));
  ExpectVec(stick->Direction(), {0, .5f}, "scaled canvas");
  Up(centre);
}

// ---- images ----------------------------------------------------------------------------------------

struct FillCase {
  const char* name;
  FillMethod method;
  // The meaning depends on the method, as the table shows. Horizontal: 0 left, 1 right. Vertical:
  // 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int origin;
  float amount;
  bool clockwise;
  // Needed beside the bounding box: three quarters of a radial fill already touch all four sides,
  // and only the area tells that from a full rect.
  float area;   // share of the rect
  Vec2 lo, hi;  // bounding box of the fill in the unit rect
};

TEST(ImageFillTest, FilledGeometryCoversItsShare) {
  const FillCase cases[] = {
      {"horizontal from the left", FillMethod::Horizontal, 0, .3f, true, .3f, {0, 0}, {.3f, 1}},
      {"horizontal from the right", FillMethod::Horizontal, 1, .3f, true, .3f, {.7f, 0}, {1, 1}},
      {"vertical from the bottom", FillMethod::Vertical, 0, .25f, true, .25f, {0, 0}, {1, .25f}},
      {"vertical from the top", FillMethod::Vertical, 1, .25f, true, .25f, {0, .75f}, {1, 1}},
      {"radial quarter from the top, clockwise", FillMethod::Radial360, 2, .25f, true, .25f, {.5f, .5f}, {1, 1}},
      {"radial quarter from the top, counter-clockwise", FillMethod::Radial360, 2, .25f, false, .25f, {0, .5f}, {.5f, 1}},
      {"radial eighth from the bottom", FillMethod::Radial360, 0, .125f, true, .125f, {0, 0}, {.5f, .5f}},
      {"radial half from the right", FillMethod::Radial360, 1, .5f, true, .5f, {0, 0}, {1, .5f}},
      {"radial three quarters from the left", FillMethod::Radial360, 3, .75f, true, .75f, {0, 0}, {1, 1}},
      {"full", FillMethod::Radial360, 0, 1, true, 1, {0, 0}, {1, 1}},
      {"amount above 1 is full", FillMethod::Horizontal, 0, 7, true, 1, {0, 0}, {1, 1}},
  };
  // Not square on purpose. Radial angles are measured in the unit square and then stretched: an
  // eighth from the bottom reaches exactly the lower left corner, a triangle of 2500 out of 20000.
  // True 45 degrees in pixels would stop half way to that corner and cover 1250.
  const Rect rect{10, 20, 200, 100};
  for (const FillCase& c : cases) {
    UiImage::Geometry g;
    // The uv rect is the whole unit square, so each uv must equal the position normalised over the
    // rect, which the loop below checks.
    UiImage::BuildFill(rect, Vec4(0, 0, 1, 1), c.method, c.origin, c.amount, c.clockwise, g);
    EXPECT_NEAR(g.Area(), c.area * rect.width * rect.height, 1e-2f) << c.name;
    // The bounds start inside out, so the first vertex sets both. A fill without vertices leaves
    // them that way and fails the checks below.
    Vec2 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < g.positions.size(); ++i) {
      Vec2 n = (g.positions[i] - rect.Min()) / rect.Size();
      lo = glm::min(lo, n);
      hi = glm::max(hi, n);
      // uvs follow positions over the rect
      EXPECT_NEAR(g.uvs[i].x, n.x, 1e-5f) << c.name;
      EXPECT_NEAR(g.uvs[i].y, n.y, 1e-5f) << c.name;
    }
    EXPECT_NEAR(lo.x, c.lo.x, 1e-4f) << c.name;
    EXPECT_NEAR(lo.y, c.lo.y, 1e-4f) << c.name;
    EXPECT_NEAR(hi.x, c.hi.x, 1e-4f) << c.name;
    EXPECT_NEAR(hi.y, c.hi.y, 1e-4f) << c.name;
    // Every triangle winds counter-clockwise, as the batch expects of on-screen geometry.
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
      Vec2 a = g.positions[g.indices[i]], b = g.positions[g.indices[i + 1]], d = g.positions[g.indices[i + 2]];
      // This cross product is twice the signed area, positive for counter-clockwise. The small
      // negative allowance lets triangles of zero area through despite rounding.
      EXPECT_GE((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y), -1e-3f) << c.name;
    }
  }
  UiImage::Geometry empty;
  UiImage::BuildFill(rect, Vec4(0, 0, 1, 1), FillMethod::Radial360, 0, 0, true, empty);
  // Amount 0 must give no triangles at all, not triangles without area.
  EXPECT_TRUE(empty.indices.empty());
}

TEST_F(UiTest, ImageDrawsItsFillIntoTheBatchAndSizesToItsSprite) {
  GameObject& g = MakeUi("Gauge", Root(), {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 50}});
  auto& img = Image(g, Color(1, 0, 0));
  img.SetType(ImageType::Filled);
  img.SetFillAmount(.3f);
  UiBatch batch;
  UiSystem::Active()->Draw(batch);
  ASSERT_FALSE(batch.Empty());
  float maxX = 0;
  for (const UiVertex& v : batch.Vertices()) maxX = std::max(maxX, v.position.x);
  EXPECT_NEAR(maxX, 160, 1e-3f);  // 100 + 30 % of 200
  // Out of range amounts are clamped when set, so the getter returns 0 and not -2.
  img.SetFillAmount(-2);
  EXPECT_EQ(img.FillAmount(), 0);

  // The sprite is a 64 x 32 part of a 128 x 64 texture, hence half of the uv range each way. Its
  // native size replaces the 200 x 50 given above and counts the sprite's pixels, not the
  // texture's.
  auto sprite = std::make_shared<Sprite>(Texture::Create(128, 64), Rect{0, 0, 64, 32});
  img.SetSprite(sprite);
  img.SetNativeSize();
  Layout();
  EXPECT_EQ(Rt(g).ScreenRect().Size(), Vec2(64, 32));
  EXPECT_EQ(sprite->UvRect(), Vec4(0, 0, .5f, .5f));
}

TEST_F(UiTest, SpriteFieldsTakePictureFilesAndSpriteAssets) {
  auto tex = Texture::Create(8, 4);
  // Registering assets under a path lets the content reader find them without any such file on
  // disk.
  Assets::Put("Art/Test/dot.png", tex);
  auto sheet = SpriteSheet::FromGrid(Texture::Create(40, 20), 4, 2);
  // This path holds a single sprite taken from the sheet, not the sheet itself.
  Assets::Put("Art/Test/icon.json", sheet->Get(5));

  GameObject& g = MakeUi("Icon", Root());
  auto& img = Image(g);
  std::vector<ContentError> errors;
  // The error list is shared between calls, so the emptiness check after the second read covers
  // both reads.
  auto read = [&](const char* text) {
    Json j = Json::parse(text);  // the reader keeps a pointer into it
    JsonFieldReader r(j, "test.json", "Icon/Image", errors, [](std::string_view, std::string&) -> Object* { return nullptr; });
    img.Visit(r);
  };
  read(R"({"sprite": "Art/Test/dot.png"})");
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  ASSERT_NE(img.GetSprite(), nullptr);
  // A field naming a picture gets a sprite around that very texture, covering all of its 8 x 4
  // pixels.
  EXPECT_EQ(img.GetSprite()->GetTexture(), tex.get());
  EXPECT_EQ(img.GetSprite()->PixelSize(), Vec2(8, 4));
  JsonFieldWriter w([](Object*) { return Json(nullptr); });
  img.Visit(w);
  EXPECT_EQ(w.Result()["sprite"], "Art/Test/dot.png");  // written back as the picture file

  // The cells are 40 / 4 by 20 / 2, so 10 x 10. Index 5 is row 1, column 1; rows count downwards
  // while pixel y grows upwards, which puts the lower row at y 0.
  read(R"({"sprite": "Art/Test/icon.json"})");
  ASSERT_TRUE(errors.empty());
  // Cell 5 of a 4 x 2 grid counted from the top-left: second row, second column.
  ExpectRect(img.GetSprite()->PixelRect(), {10, 0, 10, 10}, "grid cell 5");
  // A 4 x 2 grid holds indices 0 to 7; the first one past the end gives null.
  EXPECT_EQ(sheet->Get(8), nullptr);
}

// ---- fonts and rich text -----------------------------------------------------------------------------

std::string Describe(const ParsedText& p) {
  std::string out;
  // Style 0 is the base style, so text that starts without a tag gets no mark in the output.
  uint16_t style = 0;
  for (const TextItem& it : p.items) {
    // A mark is written only when an item's style differs from that of the item before it. A
    // return to the base style prints as "()", and a tag closed at the very end leaves no trace
    // because no item follows it.
    if (it.style != style) {
      style = it.style;
      const TextStyle& s = p.styles[style];
      out += "(";
      if (s.hasColor) {
        // Adding .5 rounds to the nearest byte, since a channel read from hex may come back
        // slightly below its whole number. Alpha is written only below 1, so opaque colours have
        // six digits.
        out += fmt::format("#{:02X}{:02X}{:02X}", int(s.color.r * 255 + .5f), int(s.color.g * 255 + .5f),
                           int(s.color.b * 255 + .5f));
        if (s.color.a < 1) out += fmt::format("{:02X}", int(s.color.a * 255 + .5f));
      }
      if (s.bold) out += "b";
      if (s.italic) out += "i";
      // Size is a factor on the label's font size: 150% is stored as 1.5.
      if (s.size != 1) out += fmt::format("s{}", s.size);
      out += ")";
    }
    // Text items have a negative sprite index. A sprite item prints its index in brackets and must
    // skip the code point step below.
    if (it.sprite >= 0) {
      out += fmt::format("[s{}]", it.sprite);
      continue;
    }
    uint32_t c = it.codepoint;  // back to UTF-8
    // One, two or three bytes, which covers code points up to U+FFFF; a table row beyond that
    // would need a fourth branch. Example: U+043F becomes D0 BF.
    if (c < 0x80) out += char(c);
    else if (c < 0x800) out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    else out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  }
  return out;
}

TEST(RichTextTest, TagsAreReadAndEverythingElseStaysText) {
  // The rules the rows fix: an unknown or malformed tag stays in the text letter for letter, a
  // closing tag without an opener disappears, a tag left open runs to the end, nested colours
  // return to the outer one, and invalid UTF-8 becomes U+FFFD.
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"plain", "plain"},
      {"a<b>b</b>c", "a(b)b()c"},
      {"<color=#FF0000>r</color>g", "(#FF0000)r()g"},
      {"<color=red>r", "(#FF0000)r"},
      {"<color=#0f0>g", "(#00FF00)g"},
      {"<color=\"blue\">x", "(#0000FF)x"},
      {"<color=#FF000080>h", "(#FF000080)h"},
      {"<color=red>a<color=blue>b</color>c</color>d", "(#FF0000)a(#0000FF)b(#FF0000)c()d"},
      {"<b><i>x</i></b>", "(bi)x"},
      {"<size=150%>x</size>y", "(s1.5)x()y"},
      {"x<sprite=3>y", "x[s3]y"},
      {"<sprite index=12>", "[s12]"},
      {"a<br>b", "a\nb"},
      {"a\r\nb\rc", "a\nb\nc"},
      {"<3 a<b", "<3 a<b"},
      {"<color=#zzz>x", "<color=#zzz>x"},
      {"<unknown>x", "<unknown>x"},
      {"<sprite=-1>", "<sprite=-1>"},
      {"</color>x", "x"},
      {"Привет, мир", "Привет, мир"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"cut \xD0", "cut \xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    ParsedText p;
    ParseRichText(c.text, true, p);
    EXPECT_EQ(Describe(p), c.want) << c.text;
  }
  ParsedText plain;
  // With tag reading switched off, even valid tags are plain characters.
  ParseRichText("<b>x</b>", false, plain);
  EXPECT_EQ(Describe(plain), "<b>x</b>");
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    font = FontAsset::Default();
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference the
    // font without checking it.
    ASSERT_TRUE(font) << "content/Fonts/DejaVuSans.json is missing";
  }
  // The result refers to the fixture's single layout, which the next Lay or Advance overwrites.
  // Take out the numbers you need before laying out again.
  const TextLayout& Lay(const std::string& text, TextLayoutSettings s) {
    ParseRichText(text, true, parsed);
    LayoutText(parsed, *font, s, layout);
    return layout;
  }
  // Measures the first line with wrapping off, so the rect has no say in the width.
  float Advance(const std::string& text, float size = 20) {
    TextLayoutSettings s;
    s.fontSize = size;
    s.wrap = false;
    return Lay(text, s).lines.at(0).width;
  }
  // Reads the most recent layout. A line's glyph range is half open, first up to but not including
  // last, and code points are narrowed to char, so use it with ASCII text.
  std::string LineText(int line) const {
    std::string out;
    const TextLine& l = layout.lines.at(size_t(line));
    for (int k = l.first; k < l.last; ++k) out += char(layout.glyphs[size_t(k)].codepoint);
    return out;
  }
  std::shared_ptr<FontAsset> font;
  ParsedText parsed;
  TextLayout layout;
};

TEST_F(TextLayoutTest, TheFontCoversOurLanguages) {
  // Russian, Turkish, German, Spanish, French, Portuguese, Italian letters, and the currency signs.
  const char* letters =
      "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"
      "ĞğŞşİıÇçÖöÜü ÄäßÑñ¿¡ÁáÉéÍíÓóÚú ÀàÂâÆæÈèÊêËëÎîÏïÔôŒœÙùÛûŸÿ ÃãÕõ Ìì €$";
  ParsedText p;
  ParseRichText(letters, false, p);
  for (const TextItem& it : p.items) {
    if (it.codepoint == ' ') continue;
    EXPECT_TRUE(font->HasGlyph(it.codepoint)) << "U+" << std::hex << it.codepoint;
    // Glyph index 0 is a TrueType font's "missing glyph" box, so a letter that maps to 0 would
    // show as a box in bold text.
    EXPECT_NE(font->Glyph(it.codepoint, true).glyph, 0) << "bold U+" << std::hex << it.codepoint;
  }
  TextLayoutSettings s;
  s.wrap = false;
  const TextLayout& l = Lay("Привет", s);
  // Six Cyrillic letters are twelve bytes of UTF-8; the count shows that glyphs are made per
  // character and not per byte.
  ASSERT_EQ(l.glyphs.size(), 6u);
  for (const LaidGlyph& g : l.glyphs) EXPECT_GT(g.box.width, 0) << "U+" << std::hex << g.codepoint;
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndInsideWordsTooLongForALine) {
  TextLayoutSettings s;
  s.fontSize = 20;
  const float twoWords = Advance("aaa bbb"), fourAs = Advance("aaaa");  // (Advance lays out too)
  // One unit of slack keeps rounding from breaking a line that just fits, and is too little for
  // the next word.
  s.rect = Rect{0, 0, twoWords + 1, 200};
  Lay("aaa bbb ccc", s);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(LineText(0), "aaa bbb");  // the space where the line breaks belongs to neither line
  EXPECT_NEAR(layout.lines[0].width, twoWords, 1e-3f);
  EXPECT_EQ(LineText(1), "ccc");

  // Room for four letters but not five: ten letters without a space break as 4, 4 and 2.
  s.rect.width = fourAs + .5f;
  Lay("aaaaaaaaaa", s);
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_EQ(LineText(0), "aaaa");
  EXPECT_EQ(LineText(2), "aa");

  // The rect keeps its narrow width, so the long first line shows that wrapping is really off.
  s.wrap = false;
  Lay("aaa bbb ccc\n\nd", s);
  ASSERT_EQ(layout.lines.size(), 3u);  // newlines only, one of them empty
  EXPECT_EQ(LineText(1), "");
  // Later lines have smaller baselines because y grows upwards; the empty line still takes up its
  // height.
  EXPECT_GT(layout.lines[0].baseline, layout.lines[1].baseline);
  EXPECT_GT(layout.lines[1].baseline, layout.lines[2].baseline);
}

TEST(DefaultFontTest, ABrokenFontFileIsNamedInTheLogOnceAndTheFallbackServes) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("harbor-font-test-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Fonts");
  fs::copy_file(fs::path(HARBOR_SOURCE_CONTENT) / "Fonts/DejaVuSans.ttf", dir / "Fonts/DejaVuSans.ttf");
  // The stream is a temporary, closed and flushed at the end of this statement, so the whole text
  // is on disk before the font is loaded.
  std::ofstream(dir / "Fonts/DejaVuSans.json") << R"({"type": "FontAsset", "file": "Fonts/DejaVuSans.ttf",)";  // cut short
  Application::SetContentDir(dir);
  // Assets already loaded from the real content folder have to go, or a good font from an earlier
  // test could be returned.
  Assets::Clear();
  {
    LogCapture log;
    auto font = FontAsset::Default();
    ASSERT_TRUE(font && font->Valid()) << "the TTF serves when the JSON is broken";
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Fonts/DejaVuSans.json")) << log.Entries()[0].text;
    FontAsset::Default();
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "said once, not at every label";
  }
  // A folder without the font files has no default, and that is no error.
  fs::remove(dir / "Fonts/DejaVuSans.json");
  fs::remove(dir / "Fonts/DejaVuSans.ttf");
  // Cleared again so that the font just served from the TTF does not hide the missing files.
  Assets::Clear();
  {
    LogCapture log;
    EXPECT_EQ(FontAsset::Default(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
  // The content folder and the assets are global. They are put back before the temporary folder is
  // deleted, so later tests load from the real content.
  Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  Assets::Clear();
  fs::remove_all(dir);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheRect) {
  const Rect r{-100, -50, 200, 100};
  // Ascent and line height are stored per unit of font size, hence the factor 20. The width is
  // measured here, before the cases use the shared layout.
  const float w = Advance("Hi", 20), ascent = font->Ascent() * 20, height = font->LineHeight() * 20;
  struct Case {
    TextAlignH h;
    TextAlignV v;
    // Expected baselines: Top puts the line's top on the rect's top and goes down by the ascent;
    // Middle starts half a line height above the centre; Bottom starts one line height above the
    // lower edge.
    float penX, baseline;
  } cases[] = {
      {TextAlignH::Left, TextAlignV::Top, r.x, r.y + r.height - ascent},
      {TextAlignH::Center, TextAlignV::Middle, r.x + (r.width - w) / 2, r.y + r.height / 2 + height / 2 - ascent},
      {TextAlignH::Right, TextAlignV::Bottom, r.x + r.width - w, r.y + height - ascent},
  };
  for (const Case& c : cases) {
    TextLayoutSettings s;
    s.fontSize = 20;
    s.rect = r;
    s.alignH = c.h;
    s.alignV = c.v;
    Lay("Hi", s);
    EXPECT_NEAR(layout.glyphs[0].penX, c.penX, 1e-3f) << int(c.h) << "/" << int(c.v);
    EXPECT_NEAR(layout.glyphs[0].baseline, c.baseline, 1e-3f) << int(c.h) << "/" << int(c.v);
  }
}

TEST_F(TextLayoutTest, BoldUsesTheBoldFaceAndSizesScaleGlyphs) {
  EXPECT_GT(Advance("<b>WWW</b>"), Advance("WWW"));
  EXPECT_NEAR(Advance("<size=200%>x</size>"), 2 * Advance("x"), 1e-3f);
  // A bare number is an absolute size: 40 against the base size of 20 is a factor of 2, the same
  // as 200%.
  EXPECT_NEAR(Advance("<size=40>x</size>"), 2 * Advance("x"), 1e-3f);
}

TEST_F(TextLayoutTest, SpritesComeFromTheFontsSheet) {
  auto withSheet = std::make_shared<FontAsset>();
  std::string error;
  ASSERT_TRUE(withSheet->LoadFace(std::string(HARBOR_SOURCE_CONTENT) + "/Fonts/DejaVuSans.ttf", error)) << error;
  withSheet->SetSpriteSheet(SpriteSheet::FromGrid(Texture::Create(64, 16), 2, 1));  // two 32 x 16 cells
  TextLayoutSettings s;
  s.fontSize = 20;
  s.wrap = false;
  // Lay() would use the fixture's default font, so the two steps are written out here with the
  // font that owns the sheet.
  ParseRichText("<sprite=1>x<sprite=7>", true, parsed);
  LayoutText(parsed, *withSheet, s, layout);
  // Three entries for three items: the sprite that is not in the sheet keeps its place in the list
  // and is counted apart.
  ASSERT_EQ(layout.glyphs.size(), 3u);
  EXPECT_EQ(layout.glyphs[0].sprite, 1);
  // The cell is 32 x 16, twice as wide as tall, so at a height of 20 it becomes 40 wide.
  EXPECT_NEAR(layout.glyphs[0].box.width, 40, 1e-3f);  // a line tall, its own shape
  EXPECT_NEAR(layout.glyphs[0].box.height, 20, 1e-3f);
  EXPECT_NEAR(layout.glyphs[1].penX, 40 + 1, 1e-3f);  // followed by a small gap
  EXPECT_EQ(layout.missingSprites, 1);                // sprite 7 is not in the sheet
}

TEST_F(UiTest, LabelKeepsItsTextRelaysOutOnChangesAndWarnsOfMissingSprites) {
  GameObject& g = MakeUi("Label", Root(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 200}});
  auto& label = g.AddComponent<TextLabel>();
  label.SetFontSize(30);
  label.SetText("one two three four five six");
  EXPECT_EQ(label.text(), "one two three four five six");
  ASSERT_NE(label.Font(), nullptr);  // the engine's default font
  size_t wide = label.Layout().lines.size();
  // Only the rect changes here, not the text, so the layout has to notice a new size by itself.
  Rt(g).SetSizeDelta({120, 200});
  EXPECT_GT(label.Layout().lines.size(), wide);

  // Taken before the font changes, as the reference for the wider bold face.
  Vec2 regular = label.PreferredSize();
  auto boldFont = std::make_shared<FontAsset>();
  std::string error;
  ASSERT_TRUE(boldFont->LoadFace(std::string(HARBOR_SOURCE_CONTENT) + "/Fonts/DejaVuSans-Bold.ttf", error)) << error;
  label.SetFont(boldFont);
  EXPECT_EQ(label.Font(), boldFont.get());
  EXPECT_GT(label.PreferredSize().x, regular.x);

  LogCapture log;
  label.SetText("<sprite=3>Nick");
  // Two layouts, one warning: the message must not repeat each time the label is laid out or
  // drawn.
  label.Layout();
  label.Layout();
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("TextLabel Canvas/Label: 1 <sprite> tag(s), but font"));

  // Drawing uses the font's atlas; a colour tag colours its glyphs only.
  label.SetFont(nullptr);
  label.SetColor(Color(1, 1, 1));
  label.SetText("a<color=#00FF00>b</color>");
  UiBatch batch;
  UiSystem::Active()->Draw(batch);
  // Four vertices for each of the two glyphs; index 4 is therefore the first corner of the second
  // letter.
  ASSERT_EQ(batch.Vertices().size(), 8u);
  EXPECT_EQ(batch.Vertices()[0].color, 0xFFFFFFFFu);
  // Packed with alpha in the top byte and green in the second lowest one, so this is opaque green.
  EXPECT_EQ(batch.Vertices()[4].color, 0xFF00FF00u);
  // Both letters come from the same atlas page, so a change of colour must not split the draw.
  ASSERT_EQ(batch.Commands().size(), 1u);
  EXPECT_EQ(batch.Commands()[0].texture, label.Font()->Page(0));
}

// ---- pixels ----------------------------------------------------------------------------------------

class UiPixelTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The context has the same size as the screen set by the base, so a canvas unit is one pixel
    // of the shot.
    ctx = std::make_unique<testing::OffscreenContext>(540, 960);
    if (!ctx->Ok()) {
      // Skipping takes an explicit setting. Without it a missing context is a failure, so a broken
      // GL setup cannot pass unnoticed. Either way the test body does not run.
      if (std::getenv("HARBOR_NO_GL")) GTEST_SKIP() << "HARBOR_NO_GL: no GL on this machine";
      FAIL() << "no offscreen GL ES context (set HARBOR_NO_GL=1 where none can exist)";
    }
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the context first, then the world.
    ctx.reset();
    UiTest::TearDown();
  }
  // The type is written engine::Image because inside these fixtures plain Image means the helper
  // method that adds a UiImage.
  static int Count(const engine::Image& img, const Rect& r, Color c) { return testing::CountNear(img, r, c); }
  std::unique_ptr<testing::OffscreenContext> ctx;
};

TEST_F(UiPixelTest, AnImageFilledToThirtyPercent) {
  // No camera: the screen is cleared to black and the canvas draws over it.
  GameObject& g = MakeUi("Gauge", Root(), {{0, 0}, {0, 0}, {0, 0}, {100, 400}, {200, 100}});
  auto& img = Image(g, Color(1, 0, 0));
  img.SetType(ImageType::Filled);
  img.SetFillAmount(.3f);
  engine::Image shot = ctx->RenderScene();
  ASSERT_FALSE(shot.Empty());
  // Exact counts work because the edges fall on whole pixels: the fill ends at 100 + .3 * 200 =
  // 160, so no pixel is partly covered.
  EXPECT_EQ(Count(shot, {100, 400, 60, 100}, Color(1, 0, 0)), 60 * 100);    // the filled 30 %
  EXPECT_EQ(Count(shot, {160, 400, 140, 100}, Color(0, 0, 0)), 140 * 100);  // the rest shows what is behind
  EXPECT_EQ(Count(shot, {0, 0, 540, 400}, Color(1, 0, 0)), 0);

  // Radial: a quarter from the top, clockwise, fills the top-right quadrant only.
  img.SetFillMethod(FillMethod::Radial360);
  img.SetFillOrigin(2);
  img.SetFillAmount(.25f);
  shot = ctx->RenderScene();
  // The quadrant spans 200 to 300 by 450 to 500. The counted area is drawn in by 2 pixels on each
  // side, as are the empty areas along the fill, so that edge pixels do not matter.
  EXPECT_EQ(Count(shot, {202, 452, 96, 46}, Color(1, 0, 0)), 96 * 46);
  EXPECT_EQ(Count(shot, {100, 400, 98, 100}, Color(1, 0, 0)), 0);
  EXPECT_EQ(Count(shot, {100, 400, 200, 48}, Color(1, 0, 0)), 0);
}

TEST_F(UiPixelTest, SiblingsDrawInOrderAndChildrenOverTheirParent) {
  // Red and green overlap in the middle 100 px; a blue child of red sits inside the overlap.
  GameObject& red = MakeUi("Red", Root(), {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100}});
  GameObject& green = MakeUi("Green", Root(), {{0, 0}, {0, 0}, {0, 0}, {200, 100}, {200, 100}});
  Image(red, Color(1, 0, 0));
  Image(green, Color(0, 1, 0));
  GameObject& blue = MakeUi("Blue", &red.transform(), {{0, 0}, {0, 0}, {0, 0}, {150, 40}, {20, 20}});
  Image(blue, Color(0, 0, 1));
  engine::Image shot = ctx->RenderScene();
  ASSERT_FALSE(shot.Empty());
  const Rect overlap{200, 100, 100, 100}, child{250, 140, 20, 20};
  // Red is drawn with its whole subtree before green starts, so green hides the blue child too.
  EXPECT_EQ(Count(shot, overlap, Color(0, 1, 0)), 100 * 100) << "the later sibling covers, child included";
  EXPECT_EQ(Count(shot, {100, 100, 100, 100}, Color(1, 0, 0)), 100 * 100);

  // Moving red takes its child along: the overlap then shows red except for the 20 x 20 child,
  // 10000 - 400 pixels.
  red.transform().SetAsLastSibling();
  shot = ctx->RenderScene();
  EXPECT_EQ(Count(shot, overlap, Color(1, 0, 0)), 100 * 100 - 20 * 20);
  EXPECT_EQ(Count(shot, child, Color(0, 0, 1)), 20 * 20) << "a child draws over its parent";
}

TEST_F(UiPixelTest, ALabelDrawsItsGlyphsColoursAndSprites) {
  GameObject& g = MakeUi("Label", Root(), {{0, 0}, {0, 0}, {0, 0}, {50, 600}, {440, 120}});
  auto& label = g.AddComponent<TextLabel>();
  label.SetFontSize(64);
  label.SetColor(Color(1, 1, 1));
  label.SetText("HH<color=#00FF00>HH</color>");
  engine::Image shot = ctx->RenderScene();
  ASSERT_FALSE(shot.Empty());
  const Rect area{50, 600, 440, 120};
  int white = Count(shot, area, Color(1, 1, 1)), green = Count(shot, area, Color(0, 1, 0));
  EXPECT_GT(white, 400);  // two solid H's of 64 px
  EXPECT_GT(green, 400);
  // Smoothed edge pixels may miss the colour match by differing amounts, so the two counts are
  // compared within 15 % and not exactly.
  EXPECT_NEAR(float(white) / float(green), 1.f, .15f);  // same letters, same ink
  // White ink left of green ink, nothing outside the label.
  float whiteX = 0, greenX = 0;
  for (int y = 600; y < 720; ++y)
    for (int x = 50; x < 490; ++x) {
      Color p = shot.Pixel(x, y);
      if (p.r > .9f && p.g > .9f) whiteX += float(x);
      else if (p.g > .9f && p.r < .1f) greenX += float(x);
    }
  EXPECT_LT(whiteX / float(white), greenX / float(green));
  EXPECT_EQ(Count(shot, {0, 0, 540, 590}, Color(1, 1, 1)), 0);

  // A sprite from the font's sheet shows its own picture.
  auto font = std::make_shared<FontAsset>();
  std::string error;
  ASSERT_TRUE(font->LoadFace(std::string(HARBOR_SOURCE_CONTENT) + "/Fonts/DejaVuSans.ttf", error)) << error;
  auto blue = Texture::Create(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) blue->SetPixel(x, y, Color(0, 0, 1));
  // A grid of one cell makes the whole blue texture sprite 0.
  font->SetSpriteSheet(SpriteSheet::FromGrid(blue, 1, 1));
  label.SetFont(font);
  label.SetText("<sprite=0>H");
  shot = ctx->RenderScene();
  // The threshold is 3200 of the square's 4096 pixels, which leaves room for blended edges.
  EXPECT_GT(Count(shot, area, Color(0, 0, 1)), 64 * 50);  // a 64 x 64 square, edges aside
  // One white H is left instead of two, so half of the earlier threshold is asked for.
  EXPECT_GT(Count(shot, area, Color(1, 1, 1)), 200);
}

}  // namespace
}  // namespace engine
