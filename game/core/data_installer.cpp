#include "game/core/data_installer.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/serialize/type_registry.h"
#include "game/core/field_patch.h"

#include <functional>

ENGINE_REGISTER_ASSET(DataInstaller);

namespace {
// Names of the classes the switches act on. They live in other modules (the UI's image, the game's
// input kit), so they are found by their registered names and skipped while they do not exist.
constexpr std::string_view kImage = "Image";
constexpr std::string_view kImageRaycastField = "raycastTarget";
constexpr std::string_view kTapInput = "TapInput";
constexpr std::string_view kJoystickInput = "JoystickInput";
constexpr std::string_view kSwipeInput = "SwipeInput";

// Images on `root` and on its active descendants.
std::vector<engine::Component*> ImagesInActiveHierarchy(engine::GameObject& root) {
  std::vector<engine::Component*> out;
  std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& g) {
    for (const auto& c : g.Components())
      if (c->TypeName() == kImage) out.push_back(c.get());
    for (engine::Transform* child : g.transform().Children())
      if (child->gameObject().ActiveInHierarchy()) walk(child->gameObject());
  };
  walk(root);
  return out;
}
}  // namespace

void DataInstaller::Visit(engine::FieldVisitor& v) {
  v.Field("DebugMode", DebugMode);
  v.Field("EnableAds", EnableAds);
  v.Field("TapControl", TapControl);
  v.Field("JoystickControl", JoystickControl);
  v.Field("ShowJoystick", ShowJoystick);
  v.Field("SwipeControl", SwipeControl);
  v.Field("InstantAccruedMoney", InstantAccruedMoney);
  v.Field("Nicknames", Nicknames);
}

void DataInstaller::Apply(engine::Scene& scene) const {
  engine::GameObject* joystick = scene.FindWithTag("Joystick");
  if (!joystick) return;
  for (engine::Component* image : ImagesInActiveHierarchy(*joystick)) image->SetEnabled(ShowJoystick && JoystickControl);
  // The stick's own image is its touch area: it stays on whenever the joystick is in use, drawn or not.
  engine::Component* ownImage = FindComponentByTypeName(*joystick, kImage);
  if (!ownImage) return;
  ownImage->SetEnabled(JoystickControl);

  engine::GameObject* manager = scene.FindByName("GameManager");
  if (!manager) return;
  engine::Component* tap = FindComponentByTypeName(*manager, kTapInput);
  if (!tap) return;
  tap->SetEnabled(TapControl);
  engine::Component* stick = FindComponentByTypeName(*manager, kJoystickInput);
  if (!stick) return;
  stick->SetEnabled(JoystickControl);
  engine::Component* swipe = FindComponentByTypeName(*manager, kSwipeInput);
  if (!swipe) return;
  swipe->SetEnabled(SwipeControl);

  // With the joystick in use, touches pass through the start button to the stick behind it.
  engine::GameObject* startButton = scene.FindByName("TapToStartButton");
  if (!startButton) return;
  engine::Component* startImage = FindComponentByTypeName(*startButton, kImage);
  if (!startImage) return;
  field_patch::SetBool(*startImage, kImageRaycastField, !JoystickControl);
}

std::vector<std::string> DataInstaller::DefaultNicknames() {
  return {
    "Saltbeard",
    "MossyKeel",
    "Driftwood",
    "Gullwing",
    "CaptainPip",
    "Barnacle9",
    "Lanternfish",
    "TideWalker",
    "Skerry",
    "Anchorite",
    "Marlowe",
    "Kittiwake",
    "Brine Queen",
    "Seafoam",
    "Quayside",
    "Harborling",
    "Ropeknot",
    "Puffin42",
    "Starboard",
    "Portlight",
    "Wavecrest",
    "Cobblefin",
    "Nimbus",
    "Halyard",
    "Jibsheet",
    "Oarlock",
    "Tarpaulin",
    "Mistral",
    "Sirocco",
    "Bramble",
    "Pebblejack",
    "Ottermint",
    "Coralie",
    "Maelstrom7",
    "Squall",
    "Nautilo",
    "Flotsam",
    "Jetsam",
    "Riptide",
    "Bosun_Bo",
    "Galleyhand",
    "Cinnabar",
    "Tangerine",
    "Ploverly",
    "Sandpiper",
    "Cormorant",
    "Whelk",
    "Limpet",
    "Scallopy",
    "Minnow",
    "Ferrywright",
    "Lighthouse",
    "Keelhaul",
    "Spinnaker",
    "Capstan",
    "Mizzen",
    "Foghorn",
    "Beacon88",
    "Trawler",
    "Dinghy",
    "Pontoon",
    "Estuary",
    "Lagoona",
    "Shoreline",
    "Dockrat",
    "Cargo-Cat",
    "Loadstar",
    "Boxhauler",
    "Cratejack",
    "Quartermast",
    "Windlass",
    "Hawser",
    "Buoyant",
    "Northwind",
    "Eastwake",
    "Zephyr3",
    "Gale",
    "Driftlark",
    "Albatross",
    "Pelican",
    "Sealark",
    "Moonwater",
    "Tidepool",
    "Reefkeeper",
    "Mariner",
    "Voyageur",
    "Helmsgirl",
    "Skipjack",
    "Longboat",
    "Clipper",
    "Schooner",
    "Brigantine",
    "Frigatebird",
    "Outrigger",
    "Catamaran",
    "Kelpie",
    "Selkie",
    "Pearl#5",
    "Bluefin",
    "Mackerel",
    "Herring",
    "Sardina",
    "Octavia",
    "Wharf Rat",
    "Lowtide",
    "Highwater",
    "Stormpetrel",
  };
}
