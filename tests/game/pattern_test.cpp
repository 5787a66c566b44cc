// Material patterns: the registry's slots and pattern list, hashing and dressing setters, the pattern
// switch (at once and one setter per frame), the level's pattern, the sky of a pattern, and the
// sandbox re-dressed on screen.
//
// Sections: the registry on its own · setters and the selector in a scene · the sandbox on screen.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/gradient_sky_camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_context.h"
#include "engine/serialize/content_error.h"
#include "engine/serialize/scene_file.h"
#include "engine/serialize/scene_manager.h"
#include "game/mat_editor/camera_gradient.h"
#include "game/mat_editor/level_pattern_selector.h"
#include "game/mat_editor/material_installer_data.h"
#include "game/mat_editor/material_selector.h"
#include "game/mat_editor/material_setter.h"
#include "game/mat_editor/pattern_cycler.h"
#include "game/mat_editor/transparent_material.h"
#include "support/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using namespace MatEditor;
using Registry = MaterialInstallerData;
using ::testing::HasSubstr;

// Builds an unlit material that the tests recognise by its name, so a failed check prints a
// readable word such as "A/2" instead of an address.
std::shared_ptr<engine::Material> Mat(const char* name, engine::Color c = engine::Color(1, 1, 1)) {
  auto m = engine::Material::Make(c, /*lit=*/false);
  m->name = name;
  return m;
}

// ---- the registry on its own (no selector: recording happens under pattern 0) ----------------------

class RegistryTest : public engine::testing::WorldTest {};

// Pattern 0 exists without any write, so position 0 is the one valid index here. Bad indices give
// the placeholder text, whose spelling is compared literally, while lookups of entries give null.
TEST_F(RegistryTest, AFreshRegistryHasOnlyTheDefaultPattern) {
  Registry r;
  EXPECT_EQ(r.SupportPatternsCount(), 1);
  EXPECT_EQ(r.ReadIndex(0), "Default");
  EXPECT_FALSE(r.SupportPatternIndex(1));
  EXPECT_FALSE(r.SupportPatternIndex(-1));
  EXPECT_EQ(r.ReadIndex(-1), "Unknow pattern");
  EXPECT_EQ(r.ReadIndex(1), "Unknow pattern");
  EXPECT_EQ(r.Read(0), nullptr);
  EXPECT_EQ(r.Read("anything"), nullptr);
}

TEST_F(RegistryTest, PatternsAddedByNameOrIndexGrowTheEntries) {
  Registry r;
  r.allProps.emplace_back("A::MeshRenderer", 0, MaterialList{Mat("a")});
  r.allProps.emplace_back();  // an empty slot stays empty
  r.WriteIndex("Sunset");
  // An ASSERT, because the next line indexes listName[1] and must not run if the pattern was not
  // added.
  ASSERT_EQ(r.SupportPatternsCount(), 2);
  EXPECT_EQ(r.listName[1].index, 1);
  EXPECT_EQ(r.ReadIndex(1), "Sunset");
  // The entry was recorded under pattern 0 and so held one scheme. Adding Sunset as the second
  // pattern brings it to two, ready for a write under index 1.
  EXPECT_EQ(r.allProps[0].SupportSchemes(), 2);
  EXPECT_EQ(r.allProps[1].SupportSchemes(), 0);
  r.WriteIndex("Sunset");  // a name that exists changes nothing
  EXPECT_EQ(r.SupportPatternsCount(), 2);

  // A pattern written by number keeps that number but sits at the next position.
  r.WriteIndex(5, "Night");
  ASSERT_EQ(r.SupportPatternsCount(), 3);
  EXPECT_EQ(r.listName[2].index, 5);
  // SupportPatternIndex and ReadIndex go by position, while WriteIndex with a number and
  // ClearIndex go by the stored number. Night is stored as 5 but sits at position 2, so 2 is
  // supported and 5 is not.
  EXPECT_FALSE(r.SupportPatternIndex(5));
  EXPECT_TRUE(r.SupportPatternIndex(2));
  EXPECT_EQ(r.allProps[0].SupportSchemes(), 3);
  r.WriteIndex(5, "   ");  // renames the one stored as 5
  EXPECT_EQ(r.SupportPatternsCount(), 3);
  EXPECT_EQ(r.ReadIndex(2), "[null]");
  r.listName[1].name.clear();
  EXPECT_EQ(r.ReadIndex(1), "[null]");

  // Clearing by stored number leaves the entries' materials where they are.
  EXPECT_TRUE(r.ClearIndex(5));
  // The first call removed the pattern stored as 5, so a second one finds no match and reports
  // false.
  EXPECT_FALSE(r.ClearIndex(5));
  EXPECT_EQ(r.SupportPatternsCount(), 2);
  EXPECT_EQ(r.allProps[0].SupportSchemes(), 3);
}

TEST_F(RegistryTest, SlotsKeepTheirEntryAndARemovedSlotIsFilledFirst) {
  Registry r;
  engine::GameObject& g = scene().CreateGameObject("Holder");
  auto& setter = g.AddComponent<MaterialSetter>();
  std::vector<int> slots;
  // One setter is reused under four labels. Write looks at the label the setter carries at the
  // time of the call, so changing it is enough to get a new slot.
  for (const char* label : {"L0", "L1", "L2", "L3"}) {
    setter.lable = label;
    slots.push_back(r.Write(setter, {Mat(label)}));
  }
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3}));
  // Slots 0 to 3 exist here. A number past either end is refused with false and leaves the list as
  // it was.
  EXPECT_FALSE(r.RemoveProperty(7));
  EXPECT_FALSE(r.RemoveProperty(-1));
  EXPECT_TRUE(r.RemoveProperty(2));
  EXPECT_FALSE(r.RemoveProperty(2));  // empty already
  // An emptied slot reads as missing by number and by label, yet it stays in the list. L3
  // therefore keeps slot 3, which matters because setters remember their slot by number.
  EXPECT_EQ(r.Read(2), nullptr);
  EXPECT_EQ(r.Read("L2"), nullptr);
  setter.lable = "L4";
  EXPECT_EQ(r.Write(setter, {Mat("L4")}), 2);  // into the hole, not at the end
  EXPECT_EQ(r.allProps.size(), 4u);
  setter.lable = "L3";
  EXPECT_EQ(r.Write(setter, {Mat("again")}), 3);  // an existing label keeps its slot
  // Writing under a known label overwrites the materials recorded in that slot, so the entry shows
  // the new material and not "L3".
  EXPECT_EQ(r.Read(3)->_materialsScheme[0]._assignedMaterials[0]->name, "again");
  EXPECT_EQ(r.ReadPropertyIndex(r.Read("L1")), 1);
  // Entries are told apart by address. This one carries the label L1 but lives outside the
  // registry, so its index is -1, the same answer as for null.
  Registry::PropertyField stranger("L1", 0, {});
  EXPECT_EQ(r.ReadPropertyIndex(&stranger), -1);  // same label, different entry
  EXPECT_EQ(r.ReadPropertyIndex(nullptr), -1);
  int n = 0;
  // The negated bool adds 1 for a filled slot and 0 for an empty one. The sum is 4 because L4 took
  // the hole that L2 left.
  for (const auto& slot : r) n += !Registry::PropertyField::IsNullOrEmpty(&slot);
  EXPECT_EQ(n, 4);
}

TEST_F(RegistryTest, EntriesAndMaterialArraysGrowShrinkAndReplace) {
  auto a = Mat("a"), b = Mat("b"), c = Mat("c");
  // The middle argument is the pattern the materials belong to. Recording under 2 makes three
  // schemes, and the materials go into the last one while scheme 0 stays empty.
  Registry::PropertyField f("X::MeshRenderer", 2, {a, b});
  ASSERT_EQ(f.SupportSchemes(), 3);
  EXPECT_EQ(f._materialsScheme[0].Size(), 0);
  EXPECT_EQ(f._materialsScheme[2].Size(), 2);
  // Reading has a side effect: asking for pattern 4 extends the entry from three schemes to five
  // and hands back an empty array instead of null.
  EXPECT_EQ(f.ReadArray(4)->Size(), 0);  // reading beyond the end grows the entry
  EXPECT_EQ(f.SupportSchemes(), 5);
  f.UpdateWithMax(3);  // never shrinks
  EXPECT_EQ(f.SupportSchemes(), 5);
  // Writing past the end grows the entry just far enough. Five schemes become seven, so that index
  // 6 exists.
  f.WriteArray({c}, 6);
  EXPECT_EQ(f.SupportSchemes(), 7);
  EXPECT_EQ(f._materialsScheme[6]._assignedMaterials[0].Get(), c.get());

  // Taken after the entry has reached its final seven schemes, because growing the container could
  // move its elements and leave an earlier reference dangling.
  Registry::MaterialsArray& arr = f._materialsScheme[2];
  arr.Replace(b.get(), c);
  EXPECT_EQ(arr._assignedMaterials[1].Get(), c.get());
  arr.Replace(b.get(), a);  // no match: nothing changes
  EXPECT_EQ(arr._assignedMaterials[1].Get(), c.get());
  // The literal 0 is an int, so this replaces by position and not by material pointer. Slot 0
  // changes from a to b whatever it held before.
  arr.Replace(0, b);
  EXPECT_EQ(arr._assignedMaterials[0].Get(), b.get());
  // Growing from two to three keeps the materials already there and fills the new place with null.
  // Shrinking to zero afterwards drops them all.
  arr.ChangeArraySize(3);
  ASSERT_EQ(arr.Size(), 3);
  EXPECT_EQ(arr._assignedMaterials[0].Get(), b.get());
  EXPECT_EQ(arr._assignedMaterials[2].Get(), nullptr);
  arr.ChangeArraySize(0);
  EXPECT_EQ(arr.Size(), 0);
  // A copy is recorded, not the caller's array.
  MaterialList mine{a};
  f.WriteArray(mine, 0);
  mine.push_back(b);
  EXPECT_EQ(f._materialsScheme[0].Size(), 1);
}

// ---- setters and the selector in a scene -----------------------------------------------------------

class PatternSceneTest : public engine::testing::WorldTest {
 protected:
  // Adds two patterns to the default one, so the tests built on this fixture start with three: 0
  // Default, 1 Sunset and 2 Night. A new registry for each test keeps recorded entries from
  // carrying over.
  void SetUp() override {
    WorldTest::SetUp();
    registry = std::make_shared<Registry>();
    registry->WriteIndex("Sunset");
    registry->WriteIndex("Night");
  }
  MaterialSelector& Selector(int selected = 0) {
    engine::GameObject& g = scene().CreateGameObject("Selector");
    // The object sleeps while the registry and the starting pattern are filled in, so the selector
    // finds both when SetActive(true) wakes it.
    g.SetActive(false);
    auto& s = g.AddComponent<MaterialSelector>();
    s.data = registry;
    s.selectedIndex = selected;
    g.SetActive(true);
    return s;
  }
  // A box with a renderer and a setter (Script mode: dressed only when asked), hashed under every
  // pattern with a material of its own per pattern.
  MaterialSetter& Setter(const std::string& name, engine::Transform* parent = nullptr) {
    engine::GameObject& g = scene().CreateGameObject(name);
    if (parent) g.transform().SetParent(parent, false);
    g.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MeshBuilder::Box(engine::Vec3(1)));
    auto& renderer = g.AddComponent<engine::MeshRenderer>();
    auto& setter = g.AddComponent<MaterialSetter>();
    setter._InitializeMode = InitializeMode::Script;
    // Used below without a null check, so a test has to call Selector() before its first Setter().
    MaterialSelector* self = MaterialSelector::Self();
    const int keep = self->selectedIndex;
    for (int k = 0; k < registry->SupportPatternsCount(); ++k) {
      // Sets the field directly instead of calling ChangeGlobalIndex, which would dress the
      // setters already listed and raise the event. ToHash then records under pattern k. The old
      // selection is put back after the loop.
      self->selectedIndex = k;
      // For a setter named A and three patterns this records A/0, A/1 and A/2, so the name worn
      // later tells which pattern did the dressing.
      renderer.SetSharedMaterials({Mat((name + "/" + std::to_string(k)).c_str())});
      setter.ToHash();
    }
    self->selectedIndex = keep;
    // Leaves the renderer in a material that has not been recorded under any pattern. A setter
    // that still wears "A/own" has therefore not been dressed.
    renderer.SetSharedMaterials({Mat((name + "/own").c_str())});
    return setter;
  }
  static std::string Worn(MaterialSetter& s) {
    // Looks at the first material alone. An empty list or a null first place gives "none", so a
    // comparison fails with readable text instead of crashing.
    const auto& m = s.GetComponent<engine::MeshRenderer>()->SharedMaterials();
    return m.empty() || !m[0] ? std::string("none") : m[0]->name;
  }
  std::shared_ptr<Registry> registry;
};

TEST_F(PatternSceneTest, HashingBuildsThePathLabelAndRecordsMaterialsUnderTheSelectedPattern) {
  MaterialSelector& selector = Selector();
  engine::GameObject& root = scene().CreateGameObject("Harbour");
  engine::GameObject& mid = scene().CreateGameObject("Pier");
  mid.transform().SetParent(&root.transform(), false);
  engine::LogCapture log;
  MaterialSetter& s = Setter("Crane", &mid.transform());
  // The label joins the object names from the root down with slashes and ends with the renderer's
  // type. Two setters need different labels to get slots of their own, since a known label reuses
  // its slot.
  EXPECT_EQ(s.Lable(), "Harbour/Pier/Crane::MeshRenderer");
  EXPECT_EQ(s.index, 0);
  EXPECT_TRUE(log.Contains("New Setter was inited with parametrs: Harbour/Pier/Crane::MeshRenderer\nIndex: 0"));
  ASSERT_EQ(selector.allSetters.size(), 1u);  // hashed three times, listed once
  EXPECT_EQ(s.allRenderers.size(), 1u);
  // This pointer is not used after the registry gains a pattern below. The later checks call
  // Read(0) again instead.
  const Registry::PropertyField* entry = registry->Read(0);
  ASSERT_TRUE(entry);
  ASSERT_EQ(entry->SupportSchemes(), 3);
  EXPECT_EQ(entry->_materialsScheme[1]._assignedMaterials[0]->name, "Crane/1");

  // Recording an existing label while pattern 3 is selected grows its entry to four patterns.
  registry->WriteIndex("Fog");
  selector.selectedIndex = 3;
  s.ToHash();
  EXPECT_EQ(s.index, 0);
  EXPECT_EQ(registry->Read(0)->SupportSchemes(), 4);
  // Setter() left the renderer in Crane/own, and ToHash records what the renderer wears at that
  // moment, so that material lands under pattern 3.
  EXPECT_EQ(registry->Read(0)->_materialsScheme[3]._assignedMaterials[0]->name, "Crane/own");
}

TEST_F(PatternSceneTest, ChangingThePatternDressesEverySetterAndRaisesTheEvent) {
  MaterialSelector& selector = Selector();
  MaterialSetter& a = Setter("A");
  MaterialSetter& b = Setter("B");
  std::vector<int> events;
  auto handler = [&](int i) { events.push_back(i); };
  selector.OnSelectedIndexChangeHandler.Subscribe(handler);

  // With false as the second argument the setters are dressed inside the call, so the results can
  // be checked without running a frame.
  ASSERT_TRUE(MaterialSelector::ChangeGlobalIndex(2, false));
  EXPECT_EQ(MaterialSelector::SelectedIndex(), 2);
  EXPECT_EQ(MaterialSelector::SelectedPattern(), "Night");
  EXPECT_EQ(Worn(a), "A/2");
  EXPECT_EQ(Worn(b), "B/2");
  // The event is raised once for the change with the new index, not once for each of the two
  // setters.
  EXPECT_EQ(events, std::vector<int>{2});

  engine::LogCapture log;
  // Three patterns make 0 to 2 valid, so 3 and -1 are the nearest values outside. Both are refused
  // before anything changes: the selection, the materials and the list of events stay the same.
  EXPECT_FALSE(MaterialSelector::ChangeGlobalIndex(3, false));
  EXPECT_FALSE(MaterialSelector::ChangeGlobalIndex(-1, false));
  EXPECT_TRUE(log.Contains("Unsupported pattern index"));
  EXPECT_EQ(MaterialSelector::SelectedIndex(), 2);
  EXPECT_EQ(Worn(a), "A/2");
  EXPECT_EQ(events, std::vector<int>{2});

  // Writing the field skips the range check of ChangeGlobalIndex, so SelectedPattern has to cope
  // alone. An index out of range gives the placeholder text, and a selector without a registry
  // gives an empty string.
  selector.selectedIndex = 7;
  EXPECT_EQ(MaterialSelector::SelectedPattern(), "Unknow pattern");
  selector.data = {};
  EXPECT_EQ(MaterialSelector::SelectedPattern(), "");
}

// A level layout is a template copied at run time: its setters never see a scene build, yet the
// level's pattern, chosen after the copy, must dress them like the scene's own.
TEST_F(PatternSceneTest, SettersInATemplateCopiedAtRunTimeFollowThePattern) {
  MaterialSelector& selector = Selector();
  MaterialSetter& original = Setter("Island");
  engine::GameObject& prototype = original.gameObject();
  // Put to sleep before cloning so that the copy starts asleep too and wakes at its own
  // SetActive(true), where it can take its renderer and join the selector's list.
  prototype.SetActive(false);
  original.allRenderers.clear();  // a template written by hand lists none
  std::unique_ptr<engine::GameObject> tmpl = engine::CloneTree(prototype);
  engine::GameObject& copy = engine::Instantiate(*tmpl);
  copy.SetActive(true);
  auto* setter = copy.GetComponent<MaterialSetter>();
  ASSERT_TRUE(setter);
  EXPECT_EQ(setter->allRenderers.size(), 1u) << "the copy takes its own renderer";
  // The change reaches the copy because waking put it in the selector's list. It was not hashed
  // itself and relies on the slot number copied from the original, which leads to Island/1.
  ASSERT_TRUE(MaterialSelector::ChangeGlobalIndex(1, false));
  EXPECT_EQ(Worn(*setter), "Island/1");
  // The copy has to be listed exactly once. A second listing would dress it twice and cost an
  // extra frame in a gradual change.
  EXPECT_EQ(std::count(selector.allSetters.begin(), selector.allSetters.end(), engine::Ref<MaterialSetter>(setter)), 1);
}

TEST_F(PatternSceneTest, AGradualChangeDressesOneSetterPerFrameAndANewChangeStartsOver) {
  MaterialSelector& selector = Selector();
  // Setters join the selector's list as they are created, and a gradual change walks that list
  // from the front, so S0 is reached first and S3 last.
  std::vector<MaterialSetter*> s{&Setter("S0"), &Setter("S1"), &Setter("S2"), &Setter("S3")};
  int raised = -1;
  auto handler = [&](int i) { raised = i; };
  selector.OnSelectedIndexChangeHandler.Subscribe(handler);
  auto worn = [&] {
    std::vector<std::string> w;
    for (auto* x : s) w.push_back(Worn(*x));
    return w;
  };
  // The first setter is dressed inside the call and the rest follow one per frame. Four setters
  // therefore need three frames after it.
  MaterialSelector::ChangeGlobalIndex(1, true);
  EXPECT_EQ(raised, 1);  // at once, while the setters are still being dressed
  EXPECT_EQ(worn(), (std::vector<std::string>{"S0/1", "S1/own", "S2/own", "S3/own"}));
  engine::testing::RunFrames(1);
  EXPECT_EQ(worn(), (std::vector<std::string>{"S0/1", "S1/1", "S2/own", "S3/own"}));
  // A second change before the first ended stops it and starts over with the new pattern.
  MaterialSelector::ChangeGlobalIndex(2, true);
  EXPECT_EQ(raised, 2);
  // S1 still wears pattern 1 from the change that was stopped. The new walk began again at S0 and
  // overwrites S1 on the next frame, so patterns can be mixed on screen until it ends.
  EXPECT_EQ(worn(), (std::vector<std::string>{"S0/2", "S1/1", "S2/own", "S3/own"}));
  engine::testing::RunFrames(2);
  EXPECT_EQ(worn(), (std::vector<std::string>{"S0/2", "S1/2", "S2/2", "S3/own"}));
  engine::testing::RunFrames(1);
  EXPECT_EQ(worn(), (std::vector<std::string>{"S0/2", "S1/2", "S2/2", "S3/2"}));  // n - 1 frames later
  // Spare frames in which a surviving first routine would show itself by putting pattern 1 back on
  // a later setter.
  engine::testing::RunFrames(3);
  EXPECT_EQ(worn(), (std::vector<std::string>{"S0/2", "S1/2", "S2/2", "S3/2"}));  // and the old routine never comes back
}

TEST_F(PatternSceneTest, BrokenSettersLogAndKeepTheirMaterialsWhileTheOthersAreDressed) {
  Selector();
  MaterialSetter& good = Setter("Good");
  MaterialSetter& removed = Setter("Removed");
  MaterialSetter& partial = Setter("Partial");
  // The setter keeps its slot number while the slot is emptied, so its lookup by index finds no
  // entry.
  registry->RemoveProperty(removed.index);
  // Here the entry stays and still has a scheme for pattern 1, but that scheme holds no materials.
  registry->Read(partial.index)->_materialsScheme[1]._assignedMaterials.clear();
  engine::GameObject& raw = scene().CreateGameObject("Raw");
  raw.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MeshBuilder::Box(engine::Vec3(1)));
  raw.AddComponent<engine::MeshRenderer>().SetSharedMaterials({Mat("Raw/own")});
  auto& unhashed = raw.AddComponent<MaterialSetter>();
  // This setter has not been through ToHash and so has no valid slot. It is listed by hand to make
  // sure the change reaches it.
  MaterialSelector::Self()->allSetters.emplace_back(&unhashed);

  engine::LogCapture log;
  MaterialSelector::ChangeGlobalIndex(1, false);
  EXPECT_EQ(Worn(good), "Good/1");
  EXPECT_EQ(Worn(removed), "Removed/own");
  EXPECT_EQ(Worn(partial), "Partial/own");
  EXPECT_EQ(Worn(unhashed), "Raw/own");
  EXPECT_TRUE(log.Contains(fmt::format("Unknow index [{}]. Maybe you delete this item in MatEditor?", removed.index)));
  EXPECT_TRUE(log.Contains("Invalid material index. Use ToHash previosly for registration item"));
  EXPECT_TRUE(log.Contains("records no materials for pattern 1"));
  // One error comes from each of the three broken setters and none from Good. A failure does not
  // end the walk, or the later ones would have logged nothing.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);

  // A pattern the entry never heard of (added after it was recorded without growing it).
  registry->listName.push_back({3, "Late"});
  log.Clear();
  MaterialSelector::ChangeGlobalIndex(3, false);
  // Position 3 exists in the list of names, so the change gets as far as dressing. The entry's
  // schemes stop at 2, so Good keeps what pattern 1 gave it.
  EXPECT_EQ(Worn(good), "Good/1");
  EXPECT_TRUE(log.Contains("has no materials for pattern 3"));
}

TEST_F(PatternSceneTest, RehashDropsDestroyedSettersAndLiveOnesKeepTheirSlots) {
  MaterialSelector& selector = Selector();
  MaterialSetter& a = Setter("A");
  MaterialSetter& b = Setter("B");
  MaterialSetter& c = Setter("C");
  const int slotA = a.index, slotC = c.index;
  // The object goes at once, but the selector's list is cleaned by the Rehash below.
  scene().DestroyImmediate(&b.gameObject());
  selector.Rehash();
  ASSERT_EQ(selector.allSetters.size(), 2u);
  EXPECT_EQ(selector.allSetters[0].Get(), &a);
  EXPECT_EQ(selector.allSetters[1].Get(), &c);
  EXPECT_EQ(a.index, slotA);
  // C keeps its own slot even though B's is no longer used. Moving it would point the setter's
  // stored number at another entry.
  EXPECT_EQ(c.index, slotC);
  selector.allSetters.clear();
  engine::LogCapture log;
  // With nothing registered the load reports the empty list in the log instead of passing in
  // silence.
  selector.LoadMaterialsPattern();
  EXPECT_TRUE(log.Contains("Empty register. Add MaterialSetters in Scene"));
}

TEST_F(PatternSceneTest, InitializeModesDressOnCreationBeforeTheFirstFrameOrOnlyWhenCalled) {
  // Starts on pattern 2, so a dressed copy shows Proto/2 and an undressed one shows "own".
  Selector(2);
  MaterialSetter& proto = Setter("Proto");  // records the entry that the three copies share
  auto make = [&](const char* name, InitializeMode mode) -> MaterialSetter& {
    engine::GameObject& g = scene().CreateGameObject(name);
    // Index, mode and renderer list have to be in place before the object wakes, because OnCreate
    // dresses during SetActive(true).
    g.SetActive(false);
    g.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MeshBuilder::Box(engine::Vec3(1)));
    g.AddComponent<engine::MeshRenderer>().SetSharedMaterials({Mat("own")});
    auto& s = g.AddComponent<MaterialSetter>();
    // An entry is found by slot number and not by label here, so three objects with other names
    // can wear what was recorded for Proto.
    s.index = proto.index;
    s._InitializeMode = mode;
    s.allRenderers = {engine::Ref<engine::Renderer>(g.GetComponent<engine::MeshRenderer>())};
    g.SetActive(true);
    return s;
  };
  MaterialSetter& onCreate = make("OnCreate", InitializeMode::OnCreate);
  MaterialSetter& firstFrame = make("FirstFrame", InitializeMode::BeforeFirstFrame);
  MaterialSetter& script = make("Script", InitializeMode::Script);
  EXPECT_EQ(Worn(onCreate), "Proto/2");
  EXPECT_EQ(Worn(firstFrame), "own");
  EXPECT_EQ(Worn(script), "own");
  engine::testing::RunFrames(1);
  EXPECT_EQ(Worn(firstFrame), "Proto/2");
  EXPECT_EQ(Worn(script), "own");
  script.ApplyAllMaterials();
  EXPECT_EQ(Worn(script), "Proto/2");
}

TEST_F(PatternSceneTest, ASecondSelectorRemovesItself) {
  MaterialSelector& first = Selector();
  engine::LogCapture log;
  Selector();
  // The extra selector is counted after a frame has run, so the check does not depend on its
  // removal being immediate.
  engine::testing::RunFrames(1);
  EXPECT_EQ(MaterialSelector::Self(), &first);
  EXPECT_EQ(scene().FindAll<MaterialSelector>().size(), 1u);
}

TEST_F(PatternSceneTest, TheLevelPatternIsForcedOrDrawnFromTheAllowedList) {
  struct Case {
    const char* name;
    // Counts the default pattern as well: 3 stands for Default, P1 and P2.
    int patterns;
    // A forced pattern wins over the allowed list, as in the first case, where 2 comes out
    // although just 0 is allowed. With -1 nothing is forced and the list decides.
    int force;
    std::vector<int> allowed;
    std::set<int> want;  // the patterns that may come out
    bool error;
  } cases[] = {
      {"forced", 3, 2, {0}, {2}, false},
      {"forced beyond the registry", 2, 2, {0}, {1}, true},  // the stored pattern (1) stays
      {"one allowed", 3, -1, {1}, {1}, false},
      {"allowed beyond the registry", 3, -1, {9}, {1}, true},
      {"drawn", 3, -1, {0, 2}, {0, 2}, false},
  };
  for (const Case& c : cases) {
    std::set<int> seen;
    // Forty draws give both patterns of the "drawn" case room to turn up. The seeds are fixed at 1
    // to 40, so a result repeats from one test run to the next.
    for (int run = 0; run < 40; ++run) {
      // The world is emptied before each draw. A selector left from the previous run would make
      // the new one remove itself as a duplicate.
      engine::testing::ResetWorld();
      engine::Random::Seed(uint64_t(run) + 1);
      registry = std::make_shared<Registry>();
      for (int k = 1; k < c.patterns; ++k) registry->WriteIndex("P" + std::to_string(k));
      // Starting on pattern 1 makes the outcomes distinct: a refused choice leaves 1 in place,
      // while the "drawn" case has to move away from it.
      Selector(1);
      engine::LogCapture log;
      auto& level = scene().CreateGameObject("Level").AddComponent<MatEditorExtenshion_LevelPatternSelector>();
      // Set after the component was added to a live object. This works because the choice is made
      // in the first frame and not at the moment of adding.
      level.forcePatternIndex = c.force;
      level.supportedPatternsIndexes = c.allowed;
      engine::testing::RunFrames(1);
      seen.insert(MaterialSelector::SelectedIndex());
      EXPECT_EQ(log.Contains("Invalid pattern index"), c.error) << c.name;
    }
    // Equality of the sets checks both directions: no unexpected pattern came out, and every
    // wanted one did.
    EXPECT_EQ(seen, c.want) << c.name;
  }
}

TEST_F(PatternSceneTest, TheSkyFollowsThePatternAndPatternsBeyondItsListLeaveIt) {
  MaterialSelector& selector = Selector(1);
  engine::GameObject& cam = scene().CreateGameObject("Camera");
  cam.SetActive(false);
  auto& sky = cam.AddComponent<engine::GradientSkyCamera>();
  auto& grad = cam.AddComponent<MatEditorExtenshion_CameraGradient>();
  engine::Gradient g0, g1;
  // The two skies differ at both ends, red to blue against green to yellow, so mixing them up
  // cannot go unnoticed.
  g0.colorKeys = {{engine::Color(1, 0, 0), 0.f}, {engine::Color(0, 0, 1), 1.f}};
  g1.colorKeys = {{engine::Color(0, 1, 0), 0.f}, {engine::Color(1, 1, 0), 1.f}};
  grad.gradientPatterns = {g0, g1};  // no sky for pattern 2
  cam.SetActive(true);
  EXPECT_EQ(sky.gradient, g1);  // the selected pattern's sky from the start
  // The camera holds the gradient in two fields. Both have to follow the pattern, or they would
  // disagree about which sky is current.
  EXPECT_EQ(sky.cachedGradient, g1);
  MaterialSelector::ChangeGlobalIndex(0, false);
  EXPECT_EQ(sky.gradient, g0);
  EXPECT_EQ(sky.cachedGradient, g0);
  MaterialSelector::ChangeGlobalIndex(2, false);
  EXPECT_EQ(sky.gradient, g0);
  // A camera that goes first stops listening.
  scene().DestroyImmediate(&cam);
  EXPECT_FALSE(selector.OnSelectedIndexChangeHandler.HasSubscribers());
  // Raises the event once more with the camera gone. Nothing is asserted; the point is that no
  // handler of the destroyed component is called.
  MaterialSelector::ChangeGlobalIndex(1, false);
}

TEST_F(PatternSceneTest, TheCyclerStepsThroughEveryPatternAndWrapsRound) {
  Selector();
  auto& cycler = scene().CreateGameObject("Cycler").AddComponent<PatternCycler>();
  std::vector<int> seen;
  // From pattern 0 of three, the steps go to 1 and 2, wrap to 0 and reach 1 again. The fourth step
  // shows that the cycle goes on after wrapping.
  for (int i = 0; i < 4; ++i) {
    cycler.Next();
    seen.push_back(MaterialSelector::SelectedIndex());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(PatternSceneTest, TransparentMaterialSwapsEveryMaterialAndBack) {
  engine::GameObject& g = scene().CreateGameObject("Hull");
  g.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MeshBuilder::Box(engine::Vec3(1)));
  auto& renderer = g.AddComponent<engine::MeshRenderer>();
  renderer.SetSharedMaterials({Mat("paint"), Mat("deck")});
  auto& t = g.AddComponent<TransparentMaterial>();
  auto glass = Mat("glass");
  t.transparentMaterial = glass;
  engine::testing::RunFrames(1);
  // A copy, not a reference. A reference would follow the swap, and the last check would then
  // compare the list with itself.
  const auto own = renderer.SharedMaterials();
  t.SetTransparentMaterial();
  // The number of materials has to stay at two, so that each part of the mesh keeps a material
  // while it is transparent.
  ASSERT_EQ(renderer.SharedMaterials().size(), 2u);
  for (const auto& m : renderer.SharedMaterials()) EXPECT_EQ(m, glass);
  t.SetDefaultMaterial();
  EXPECT_EQ(renderer.SharedMaterials(), own);
}

// ---- the sandbox on screen -------------------------------------------------------------------------

TEST(PatternPixelTest, SwitchingThePatternRecoloursTheSandboxAndItsSky) {
  engine::testing::ResetWorld();
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  auto ctx = std::make_unique<engine::testing::OffscreenContext>(540, 960);
  if (!ctx->Ok()) {
    // A machine without GL skips the test if this variable is set. Otherwise the missing context
    // is a failure, so lost coverage is noticed.
    if (std::getenv("HARBOR_NO_GL")) GTEST_SKIP() << "HARBOR_NO_GL: no GL on this machine";
    FAIL() << "no offscreen GL ES context";
  }
  std::vector<engine::ContentError> errors;
  ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/Sandbox.json", errors));
  // Loading can succeed and still report problems in the content, so each one is turned into a
  // failure of its own.
  for (const auto& e : errors) ADD_FAILURE() << e.ToString();
  engine::testing::RunFrames(2);
  engine::Camera* cam = engine::Camera::Main();
  ASSERT_TRUE(cam);
  auto* grad = cam->GetComponent<MatEditorExtenshion_CameraGradient>();
  ASSERT_TRUE(grad);
  MaterialSelector* selector = MaterialSelector::Self();
  ASSERT_TRUE(selector && selector->Data());
  // The loop below visits patterns 0 to 2 and reads their materials and gradients by index, so
  // fewer than three would read past the end.
  ASSERT_GE(selector->Data()->SupportPatternsCount(), 3);

  struct Spot {
    const char* object;
    engine::Vec2 px;
  };
  std::vector<Spot> spots;
  for (const char* name : {"PatternShowcase/House", "PatternShowcase/Pier", "PatternShowcase/Buoy"}) {
    engine::GameObject* g = engine::Scene::Active().FindPath(name);
    ASSERT_TRUE(g) << name;
    // The screen positions are worked out once and reused for all three pictures. This holds
    // because no frame runs inside the loop, so nothing has a chance to move.
    engine::Vec3 p = cam->WorldToScreenPoint(g->transform().Position());
    spots.push_back({name, engine::Vec2(p.x, p.y)});
  }
  auto near = [](engine::Color a, engine::Color b) {
    // Allows .03 on each channel, a bit over 7 steps out of 255, which absorbs rounding without
    // hiding a change of colour.
    return std::fabs(a.r - b.r) < .03f && std::fabs(a.g - b.g) < .03f && std::fabs(a.b - b.b) < .03f;
  };
  std::set<std::vector<float>> looks;
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(MaterialSelector::ChangeGlobalIndex(k, false));
    engine::Image shot = ctx->RenderScene();
    ASSERT_FALSE(shot.Empty());
    std::vector<float> look;
    for (const Spot& s : spots) {
      engine::GameObject* g = engine::Scene::Active().FindPath(s.object);
      // The expected colour comes from the registry by the setter's slot and then pattern k, so
      // the content can be recoloured without touching this test.
      const auto& entry = selector->Data()->Read(g->GetComponent<MaterialSetter>()->index)->_materialsScheme[size_t(k)];
      engine::Color want = entry._assignedMaterials[0]->color;
      engine::Color got = shot.Pixel(int(s.px.x), int(s.px.y));
      EXPECT_TRUE(near(got, want)) << s.object << " under pattern " << k << ": " << got.r << "," << got.g << "," << got.b;
      look.insert(look.end(), {got.r, got.g, got.b});
    }
    // The top rows are sky: the pattern's own gradient near its top end.
    engine::Color sky = shot.Pixel(4, 957);
    // Row 957 has its centre at 957.5, and 957.5 / 960 is about 0.997, close to the upper end of
    // the gradient. Rows count from the bottom, so this is the top of the picture.
    engine::Color wantSky = grad->gradientPatterns[size_t(k)].Evaluate(957.5f / 960.f);
    EXPECT_TRUE(near(sky, wantSky)) << "sky under pattern " << k << ": " << sky.r << "," << sky.g << "," << sky.b;
    look.insert(look.end(), {sky.r, sky.g, sky.b});
    // A look holds twelve numbers: three spots and the sky with three channels each. A pattern
    // that repeats another's picture exactly adds nothing to the set, which then ends below three.
    looks.insert(look);
  }
  EXPECT_EQ(looks.size(), 3u);  // three patterns, three different pictures
}

}  // namespace
