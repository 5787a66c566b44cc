#include "game/core/data_installer.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/ui/ui_image.h"

#include <string_view>

ENGINE_REGISTER_ASSET(DataInstaller);

namespace {
// The input components live in the game's input kit, which builds on this module rather than the
// other way round; they are found by their registered names and count as missing while absent.
constexpr std::string_view kTapInput = "TapInput";
constexpr std::string_view kJoystickInput = "JoystickInput";
constexpr std::string_view kSwipeInput = "SwipeInput";

engine::Component* FindByTypeName(const engine::GameObject& object, std::string_view typeName) {
  for (const auto& c : object.Components())
    if (c->TypeName() == typeName) return c.get();
  return nullptr;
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
  // The knob and the ring are drawn only when the stick is both in use and meant to be seen.
  for (engine::UiImage* image : joystick->GetComponentsInChildren<engine::UiImage>())
    image->SetEnabled(ShowJoystick && JoystickControl);
  // The stick's own image is its touch area: it stays on whenever the joystick is in use, drawn or not.
  auto* ownImage = joystick->GetComponent<engine::UiImage>();
  if (!ownImage) return;
  ownImage->SetEnabled(JoystickControl);

  engine::GameObject* manager = scene.FindByName("GameManager");
  if (!manager) return;
  engine::Component* tap = FindByTypeName(*manager, kTapInput);
  if (!tap) return;
  tap->SetEnabled(TapControl);
  engine::Component* stick = FindByTypeName(*manager, kJoystickInput);
  if (!stick) return;
  stick->SetEnabled(JoystickControl);
  engine::Component* swipe = FindByTypeName(*manager, kSwipeInput);
  if (!swipe) return;
  swipe->SetEnabled(SwipeControl);

  // With the joystick in use, touches pass through the start button to the stick behind it.
  engine::GameObject* startButton = scene.FindByName("TapToStartButton");
  if (!startButton) return;
  auto* startImage = startButton->GetComponent<engine::UiImage>();
  if (!startImage) return;
  startImage->SetRaycastTarget(!JoystickControl);
}
