// The menu manager: open/close/select rules, the focus stack, lookups by name and by exact class,
// the pre-baked list and self-registration, sibling order, and the two calling shapes.
//
// Sections: open, close and select · the focus stack · lookups · the pre-baked list and
// self-registration · sibling order · the calling shapes.
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "game/menus/gui_extentions.h"
#include "game/menus/gui_manager.h"
#include "game/menus/ui_extentions.h"
#include "game/menus/ui_menu.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Menus::GUIManager;
using Menus::IUIMenu;

namespace {

// Menu hooks, Drawer and the subscribers added by Listen all write here, so one list shows how
// hooks and manager events interleave. It outlives each test, which is why SetUp, Build and the
// tests themselves clear it before the calls they measure.
std::vector<std::string> journal;

// A null menu reads as "none", so an empty selection can be compared and journaled like a name.
std::string NameOf(IUIMenu* m) { return m ? m->Name() : std::string("none"); }

// A menu that writes its hooks into the journal.
class LogMenu : public Menus::UIMenu {
 protected:
  void UIAwake() override { journal.push_back(Name() + ".awake"); }
  void OnOpen() override { journal.push_back(Name() + ".open"); }
  void OnClosed() override { journal.push_back(Name() + ".closed"); }
  void OnFocused(bool focused) override { journal.push_back(Name() + (focused ? ".focus" : ".blur")); }
};
// Three distinct classes, because lookup by class is exact. BigMapMenu derives from MapMenu so
// that the tests can tell an exact match from a match through a base.
class ShopMenu : public LogMenu {};
class MapMenu : public LogMenu {};
class BigMapMenu : public MapMenu {};

// Shows and hides itself without touching its object's active flag.
class Drawer : public engine::Component, public Menus::ICustomManageMenuProvider {
 public:
  // The only state behind IsActive: opening and closing flip this flag, and the object's own
  // active flag stays as it was.
  bool shown = false;
  const std::string& Name() const override { return gameObject().Name(); }
  bool IsActive() const override { return shown; }
  engine::RectTransform* rectTransform() const override { return nullptr; }
  engine::Component& MenuComponent() override { return *this; }
  void ProvideOpen() override {
    shown = true;
    journal.push_back("drawer.provideOpen");
  }
  void ProvideClose() override {
    shown = false;
    journal.push_back("drawer.provideClose");
  }
};

class GUIManagerTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    journal.clear();
  }

  // Canvas ─┬─ (manager)
  //         └─ menus, in the order given; listed in the pre-baked list unless they register themselves
  template <class... M>
  void Build(std::vector<std::string> names, [[maybe_unused]] bool open = false) {
    // The menus and the list are put in place before EndBuild, because that is when the manager
    // reads the list and reports what is wrong with it.
    scene().BeginBuild();
    auto canvas = std::make_unique<engine::GameObject>("Canvas");
    manager = &canvas->AddComponent<GUIManager>();
    std::vector<engine::Component*> made;
    // The comma fold below runs left to right, so the n-th class gets the n-th name. With too few
    // names, at() throws. With no classes at all, as in Build<>({}), neither i nor open is used,
    // hence the attributes.
    [[maybe_unused]] size_t i = 0;
    (made.push_back(&AddMenu<M>(*canvas, names.at(i++), open)), ...);
    // List order equals sibling order here, and it decides which menu wins when a class or a name
    // occurs twice.
    for (auto* c : made) manager->prebakeCashedListUI.emplace_back(c);
    scene().Adopt(std::move(canvas));
    scene().EndBuild();
    // Menus built open may already have run their hooks during the build; those lines must not
    // leak into a test's expectation.
    journal.clear();
  }
  template <class M>
  static engine::Component& AddMenu(engine::GameObject& canvas, const std::string& name, bool open) {
    auto menuObject = std::make_unique<engine::GameObject>(name, std::make_unique<engine::RectTransform>());
    // The flag is set before the component is added, so a menu built closed is not created until
    // something opens it. Its awake hook then shows up at the first Open.
    menuObject->SetActive(open);
    engine::Component& menu = menuObject->AddComponent<M>();
    canvas.AddChild(std::move(menuObject));
    return menu;
  }
  // Tests that open menus as preparation mostly call this afterwards, so that only the events
  // under test are recorded.
  void Listen() {
    GUIManager::OnOpenMenuHandler().Subscribe([](IUIMenu* m) { journal.push_back("opened:" + NameOf(m)); });
    GUIManager::OnCloseMenuHandler().Subscribe([](IUIMenu* m) { journal.push_back("closed:" + NameOf(m)); });
    GUIManager::OnSelectMenuHandler().Subscribe([](IUIMenu* m) { journal.push_back("selected:" + NameOf(m)); });
  }
  // Looks the menu up afresh on each call, so a destroyed menu comes back as null instead of a
  // stale pointer.
  IUIMenu* M(const char* name) { return GUIManager::GetUI(name); }
  // The name must belong to a registered menu, since the result of M is dereferenced unchecked.
  int Sibling(const char* name) { return M(name)->MenuComponent().transform().SiblingIndex(); }

  // Not owning: the canvas holds the component and the scene holds the canvas.
  GUIManager* manager = nullptr;
};

using Journal = std::vector<std::string>;

TEST_F(GUIManagerTest, OpenActivatesCallsOnOpenAndNotifiesAndASecondOpenDoesNothing) {
  Build<ShopMenu>({"Shop"});
  Listen();
  GUIManager::Open("Shop", false);
  EXPECT_TRUE(M("Shop")->IsActive());
  EXPECT_EQ(journal, (Journal{"Shop.awake", "Shop.open", "opened:Shop"}));  // first activation creates it
  journal.clear();
  GUIManager::Open("Shop", true);  // already open: not even the selection happens
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(GUIManager::Selected(), nullptr);
}

TEST_F(GUIManagerTest, CloseOfAClosedMenuOrOfNoneGivesFalseAndRaisesNothing) {
  Build<ShopMenu>({"Shop"});
  Listen();
  EXPECT_FALSE(GUIManager::Close("Shop"));
  EXPECT_FALSE(GUIManager::Close("Nowhere"));
  // The cast makes this the form that takes a menu, not the one that takes a name.
  EXPECT_FALSE(GUIManager::Close(static_cast<IUIMenu*>(nullptr)));
  GUIManager::Open(static_cast<IUIMenu*>(nullptr), true);
  EXPECT_TRUE(journal.empty());
  GUIManager::Open("Shop", false);
  journal.clear();
  EXPECT_TRUE(GUIManager::Close("Shop"));
  EXPECT_FALSE(M("Shop")->IsActive());
  // Shop was opened without being selected, so closing it has no focus to hand back: no blur and
  // no selection event appear.
  EXPECT_EQ(journal, (Journal{"Shop.closed", "closed:Shop"}));
}

TEST_F(GUIManagerTest, SelectingTheSelectedOrAClosedMenuChangesNothing) {
  Build<ShopMenu, MapMenu>({"Shop", "Map"});
  GUIManager::Open("Shop", true);
  Listen();
  journal.clear();
  GUIManager::Select("Shop");
  GUIManager::Select("Map");  // closed
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(NameOf(GUIManager::Selected()), "Shop");
  // The one entry comes from opening Shop, which pushed the empty selection before it. A refused
  // Select must push nothing, or a later Close would pop the wrong menu.
  EXPECT_EQ(manager->QuenePivot(), 1);
}

TEST_F(GUIManagerTest, ClosingTheSelectedMenuGivesTheFocusBackInOrder) {
  Build<ShopMenu, MapMenu>({"Shop", "Map"});
  GUIManager::Open("Shop", true);
  GUIManager::Open("Map", true);
  Listen();
  journal.clear();
  EXPECT_TRUE(GUIManager::Close("Map"));
  // The order is part of the contract: Map's own hook runs first, then the focus moves to the
  // popped Shop and subscribers hear of it, and the close event comes last. A close subscriber
  // therefore already sees the new selection.
  EXPECT_EQ(journal, (Journal{"Map.closed", "Map.blur", "Shop.focus", "selected:Shop", "closed:Map"}));
  EXPECT_EQ(NameOf(GUIManager::Selected()), "Shop");
}

TEST_F(GUIManagerTest, ClosingAMenuSelectedFromNothingClearsTheSelection) {
  Build<ShopMenu>({"Shop"});
  GUIManager::Open("Shop", true);  // pushes an empty entry
  EXPECT_EQ(manager->QuenePivot(), 1);
  Listen();
  journal.clear();
  EXPECT_TRUE(GUIManager::Close("Shop"));
  // The popped entry is empty, so nobody gets a focus hook, yet subscribers are still told that
  // the selection is now none.
  EXPECT_EQ(journal, (Journal{"Shop.closed", "Shop.blur", "selected:none", "closed:Shop"}));
  EXPECT_EQ(GUIManager::Selected(), nullptr);
  EXPECT_EQ(manager->QuenePivot(), 0);
}

TEST_F(GUIManagerTest, PoppedMenuThatIsClosedByThenLeavesTheSelectionAlone) {
  Build<ShopMenu, MapMenu>({"Shop", "Map"});
  GUIManager::Open("Shop", true);
  GUIManager::Open("Map", true);
  // Going past Close leaves Shop's entry on the focus stack, so the next pop yields a menu that is
  // no longer active.
  M("Shop")->MenuComponent().gameObject().SetActive(false);  // closed behind the manager's back
  journal.clear();
  GUIManager::Close("Map");
  // Listen was not called, so only hooks can appear. The missing "Map.blur" shows that the focus
  // did not move: an inactive menu is not selected, and Map stays selected although it is closed.
  EXPECT_EQ(journal, (Journal{"Map.closed"}));
  EXPECT_EQ(NameOf(GUIManager::Selected()), "Map");
}

TEST_F(GUIManagerTest, SelectingNoneClearsTheSelectionAndTellsSubscribers) {
  Build<ShopMenu>({"Shop"});
  GUIManager::Open("Shop", true);
  Listen();
  journal.clear();
  // An unknown name resolves to no menu, and selecting none is a real change. A menu that exists
  // but is closed is ignored instead.
  GUIManager::Select("NoSuchMenu");
  EXPECT_EQ(journal, (Journal{"Shop.blur", "selected:none"}));
  EXPECT_EQ(GUIManager::Selected(), nullptr);
}

TEST_F(GUIManagerTest, LookupByClassIsExactAndTheFirstOfAClassWins) {
  // The second MapMenu loses only its place in the lookup by class. It is still found by name, and
  // the entries after it are still registered, unlike after a duplicate name.
  Build<MapMenu, MapMenu, BigMapMenu, ShopMenu>({"MapA", "MapB", "Big", "Shop"});
  EXPECT_EQ(NameOf(GUIManager::GetUI<MapMenu>()), "MapA");
  EXPECT_EQ(NameOf(GUIManager::GetUI<BigMapMenu>()), "Big");
  EXPECT_NE(GUIManager::GetUI("MapB"), nullptr);
  EXPECT_EQ(GUIManager::GetUI<Menus::UIMenu>(), nullptr);  // a base class finds nothing
  EXPECT_EQ(GUIManager::GetUI<LogMenu>(), nullptr);
  EXPECT_EQ(GUIManager::GetUI<ShopMenu>("MapA"), nullptr);  // found by name but not a ShopMenu
  // With a name given, the class only has to fit, so a derived menu passes; without a name it has
  // to match exactly.
  EXPECT_EQ(NameOf(GUIManager::GetUI<MapMenu>("Big")), "Big");
  GUIManager::Open<BigMapMenu>(false);
  EXPECT_TRUE(M("Big")->IsActive());
  EXPECT_TRUE(GUIManager::Close<BigMapMenu>());
}

TEST_F(GUIManagerTest, PrebakedListSkipsNoneDestroyedAndNonMenuEntries) {
  scene().BeginBuild();
  auto canvas = std::make_unique<engine::GameObject>("Canvas");
  manager = &canvas->AddComponent<GUIManager>();
  auto shop = std::make_unique<engine::GameObject>("Shop", std::make_unique<engine::RectTransform>());
  shop->SetActive(false);
  auto* shopMenu = &shop->AddComponent<ShopMenu>();
  auto gone = std::make_unique<engine::GameObject>("Gone");
  // The reference is taken while the component lives and must read as none once its object is
  // destroyed below.
  engine::Ref<engine::Object> goneRef(&gone->AddComponent<MapMenu>());
  gone.reset();  // destroyed before the build
  // The real menu stands last, so finding it proves that each bad entry before it is skipped and
  // does not end the walk.
  manager->prebakeCashedListUI = {nullptr, goneRef, engine::Ref<engine::Object>(canvas.get()),
                                  engine::Ref<engine::Object>(&canvas->transform()), engine::Ref<engine::Object>(shopMenu)};
  canvas->AddChild(std::move(shop));
  scene().Adopt(std::move(canvas));
  engine::LogCapture log;
  scene().EndBuild();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  EXPECT_EQ(GUIManager::GetUI("Shop"), shopMenu);
  EXPECT_EQ(GUIManager::GetUI<MapMenu>(), nullptr);
}

TEST_F(GUIManagerTest, DuplicateNameInThePrebakedListStopsTheBuildThere) {
  // The capture has to exist before Build, since the error is logged while the scene is being
  // built.
  engine::LogCapture log;
  Build<ShopMenu, MapMenu, BigMapMenu>({"Twin", "Twin", "Big"});
  ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("\"Twin\""));
  EXPECT_EQ(log.Entries()[0].context, "Canvas/Twin");
  // The first Twin keeps its registration. The second is refused before its class is recorded, and
  // Big, listed after it, is not reached.
  EXPECT_NE(GUIManager::GetUI<ShopMenu>(), nullptr);
  EXPECT_EQ(GUIManager::GetUI<MapMenu>(), nullptr);
  EXPECT_EQ(GUIManager::GetUI("Big"), nullptr);
}

TEST_F(GUIManagerTest, SelfRegisteringMenusJoinWhenCreatedAndDuplicatesAreReported) {
  Build<>({});
  EXPECT_EQ(manager->QueneCapacity(), 0u);
  auto add = [&](const char* name) -> LogMenu& {
    auto& object = scene().CreateGameObject(name, &manager->transform());
    // The object is inactive while the component is added, so IsConst can be changed before the
    // menu is created; creation is when it registers itself.
    object.SetActive(false);
    auto& menu = object.AddComponent<ShopMenu>();
    menu.IsConst = false;
    object.SetActive(true);  // created now
    return menu;
  };
  LogMenu& shop = add("Shop");
  EXPECT_EQ(GUIManager::GetUI("Shop"), &shop);
  EXPECT_EQ(GUIManager::GetUI<ShopMenu>(), &shop);
  EXPECT_EQ(manager->prebakeCashedListUI.size(), 1u);
  manager->RegisterSelf(static_cast<Menus::UIMenu*>(&shop));  // already listed: nothing
  EXPECT_EQ(manager->prebakeCashedListUI.size(), 1u);

  engine::LogCapture log;
  add("Shop");
  add("Other");  // a second ShopMenu: its class is taken
  // One error for each call: the second "Shop" clashes by name, while "Other" clashes only by
  // class and so can still be found by its name.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
  EXPECT_EQ(GUIManager::GetUI("Shop"), &shop);
  EXPECT_NE(GUIManager::GetUI("Other"), nullptr);
  EXPECT_EQ(GUIManager::GetUI<ShopMenu>(), &shop);
}

TEST_F(GUIManagerTest, FocusStackGrowsBeyondItsCapacityAndStaysLastInFirstOut) {
  // Built open, because a closed menu cannot be selected.
  Build<ShopMenu, MapMenu, BigMapMenu>({"A", "B", "C"}, true);
  for (const char* n : {"A", "B", "C"}) GUIManager::Select(n);
  GUIManager::Select("A");
  GUIManager::Select("B");
  // Each Select pushes the selection it replaces: none, A, B, C, A. The current B is not on the
  // stack.
  EXPECT_EQ(manager->QuenePivot(), 5);
  std::vector<std::string> order;
  // The loop ends at the empty entry, not at an empty stack. That entry has been popped too, which
  // is why the pivot is 0 afterwards.
  for (IUIMenu* m; (m = manager->Dequeue());) order.push_back(m->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"A", "C", "B", "A"}));  // the first push was the empty entry
  EXPECT_EQ(manager->QuenePivot(), 0);
  EXPECT_EQ(manager->Dequeue(), nullptr);
  EXPECT_EQ(manager->QuenePivot(), 0);
}

TEST_F(GUIManagerTest, SelectedMenuMovesToTheFrontOnlyWhileOverlayIsOn) {
  Build<ShopMenu, MapMenu, BigMapMenu>({"A", "B", "C"}, true);
  GUIManager::Select("A");
  EXPECT_EQ(Sibling("A"), 2);
  GUIManager::SetOverlayedSelectedUI(false);
  GUIManager::Select("B");
  // Selecting A moved it behind B and C, which left B at index 0; with the overlay off, selecting
  // B leaves it there.
  EXPECT_EQ(Sibling("B"), 0);
  GUIManager::SetOverlayedSelectedUI(true);  // the current selection comes to the front at once
  EXPECT_EQ(Sibling("B"), 2);
  EXPECT_TRUE(GUIManager::OverlayedSelectedUI());
}

TEST_F(GUIManagerTest, CustomProviderShowsItselfAndStillHearsNoMenuHooks) {
  scene().BeginBuild();
  auto canvas = std::make_unique<engine::GameObject>("Canvas");
  manager = &canvas->AddComponent<GUIManager>();
  // The drawer sits on the canvas itself, beside the manager, so the name it registers under is
  // "Canvas".
  auto& drawer = canvas->AddComponent<Drawer>();
  manager->prebakeCashedListUI.emplace_back(&drawer);
  engine::GameObject& placed = scene().Adopt(std::move(canvas));
  scene().EndBuild();
  drawer.shown = false;
  GUIManager::Open("Canvas", true);
  EXPECT_EQ(journal, (Journal{"drawer.provideOpen"}));
  EXPECT_TRUE(placed.ActiveSelf());
  EXPECT_EQ(GUIManager::Selected(), &drawer);
  journal.clear();
  // Not an event menu: closing it leaves the selection and the stack alone.
  EXPECT_TRUE(GUIManager::Close("Canvas"));
  EXPECT_EQ(journal, (Journal{"drawer.provideClose"}));
  EXPECT_EQ(GUIManager::Selected(), &drawer);
}

TEST_F(GUIManagerTest, DestroyedMenuReadsAsNone) {
  Build<ShopMenu>({"Shop"}, true);
  GUIManager::Select("Shop");
  // Destroyed at once with no frame in between, so the name, the class and the selection must each
  // notice a dead menu by themselves.
  scene().DestroyImmediate(&M("Shop")->MenuComponent().gameObject());
  EXPECT_EQ(GUIManager::GetUI("Shop"), nullptr);
  EXPECT_EQ(GUIManager::GetUI<ShopMenu>(), nullptr);
  EXPECT_EQ(GUIManager::Selected(), nullptr);
}

TEST_F(GUIManagerTest, ExtensionShapesReachTheSameOperations) {
  Build<ShopMenu, MapMenu>({"Shop", "Map"});
  IUIMenu* found = nullptr;
  EXPECT_TRUE(Menus::GUIExtentions::TryGetUI(manager, "Shop", found));
  // The failed lookup must also overwrite the Shop left in found by the call before.
  EXPECT_FALSE(Menus::GUIExtentions::TryGetUI(manager, "None", found));
  EXPECT_EQ(found, nullptr);
  MapMenu* map = nullptr;
  EXPECT_FALSE(Menus::GUIExtentions::TryGetUI<MapMenu>(manager, "Shop", map));
  EXPECT_TRUE(Menus::GUIExtentions::TryGetByType<MapMenu>(manager, map));
  // This shape opens without selecting, so the selection stays empty until Focus.
  Menus::UIExtentions::Open(map);
  EXPECT_TRUE(map->IsActive());
  EXPECT_EQ(GUIManager::Selected(), nullptr);
  Menus::UIExtentions::Focus(map);
  EXPECT_EQ(GUIManager::Selected(), map);
  EXPECT_EQ(Menus::UIExtentions::As<ShopMenu>(map), nullptr);
  EXPECT_TRUE(Menus::UIExtentions::Close(map));
  EXPECT_FALSE(map->IsActive());
}

}  // namespace
