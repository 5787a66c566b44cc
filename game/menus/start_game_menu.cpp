/*
 * On its first frame the menu looks up the listed scene paths, hides what it finds, and fills the
 * start screen from the note it takes from LevelEndNote. Closing the menu makes the same objects
 * visible again. The two moments share hidden_, so the lookup has to run before the first
 * HideBehind call.
 */
#include "game/menus/start_game_menu.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text_label.h"
#include "game/core/extensions.h"

ENGINE_REGISTER_COMPONENT(StartGameMenu);

void StartGameMenu::Visit(engine::FieldVisitor& v) {
  UIMenu::Visit(v);
  v.Field("hideWhileOpen", hideWhileOpen);
  v.Field("title", title);
  v.Field("celebration", celebration);
  v.Field("completeText", completeText);
  v.Field("coinsText", coinsText);
  v.Field("shipText", shipText);
  v.Field("shipRow", shipRow);
}

void StartGameMenu::OnFirstFrame() {
  // An inactive menu leaves before Take, so it neither hides anything nor takes the note.
  if (!gameObject().ActiveInHierarchy()) return;
  // A path that matches no object is skipped.
  for (const std::string& path : hideWhileOpen)
    if (engine::GameObject* object = engine::Scene::Active().FindPath(path)) hidden_.emplace_back(object);
  HideBehind(true);
  Show(LevelEndNote::Get().Take());
}

void StartGameMenu::OnClosed() { HideBehind(false); }

std::string StartGameMenu::Fill(std::string text, std::string_view name, std::string_view value) {
  const std::string mark = "{" + std::string(name) + "}";
  // The search resumes after the inserted value, so a value containing the mark cannot loop for
  // ever. With "7" for level, "Level {level} complete!" is replaced at 6 and searched again from
  // 7.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
  return text;
}

void StartGameMenu::Show(const std::optional<LevelEnd>& ended) {
  if (engine::GameObject* t = title.Get()) t->SetActive(!ended);
  if (engine::GameObject* c = celebration.Get()) c->SetActive(ended.has_value());
  if (!ended) return;
  if (engine::TextLabel* label = completeText.Get())
    Extensions::SetLocalizedText(
        *label, "<b>" + Fill(Extensions::Localize(kCompleteKey), "level", std::to_string(ended->level)) + "</b>");
  if (engine::TextLabel* label = coinsText.Get()) label->SetText("<b>+" + std::to_string(ended->coins) + "</b>");
  // Set on both outcomes, so a level end without a ship also turns the row off.
  if (engine::GameObject* row = shipRow.Get()) row->SetActive(ended->newShip.has_value());
  if (engine::TextLabel* label = shipText.Get(); label && ended->newShip) {
    const std::string name = Extensions::Localize("ship." + std::to_string(*ended->newShip));
    Extensions::SetLocalizedText(*label, "<b>" + Fill(Extensions::Localize(kNewShipKey), "ship", name) + "</b>");
  }
}

void StartGameMenu::HideBehind(bool hidden) {
  for (const engine::Ref<engine::GameObject>& ref : hidden_) {
    engine::GameObject* object = ref.Get();
    if (!object) continue;
    auto* group = object->GetComponent<engine::CanvasGroup>();
    if (!group) group = &object->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(hidden ? 0.f : 1.f);
  }
}
