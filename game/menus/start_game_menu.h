// StartGameMenu: the menu that is open when a level's scene starts; the first tap closes it. While it
// is open the HUD and the stick behind its veil are hidden (drawn at no opacity, still working), so
// the start screen reads on its own. After a level end it celebrates what the level brought (its
// number, the coins earned, the ship bought) in place of the title; otherwise it shows the title.
#pragma once

#include "engine/core/object.h"
#include "game/levels/level_end_note.h"
#include "game/menus/ui_menu.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class TextLabel;
}  // namespace engine

class StartGameMenu : public Menus::UIMenu {
 public:
  static constexpr const char* kCompleteKey = "ui.level_complete";  // "Level {level} complete!"
  static constexpr const char* kNewShipKey = "ui.new_ship_named";   // "New ship: {ship}"

  // Paths of the HUD pieces behind the veil ("Canvas/Joystick"): the menu is a template placed in
  // scenes, so it names them rather than referring to them.
  std::vector<std::string> hideWhileOpen;
  engine::Ref<engine::GameObject> title;        // the logo, shown without a level end
  engine::Ref<engine::GameObject> celebration;  // shown after a level end
  engine::Ref<engine::TextLabel> completeText, coinsText, shipText;
  engine::Ref<engine::GameObject> shipRow;  // the new ship's picture and name

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnClosed() override;

  // The start screen for `ended` (a level end) or for a plain start (none).
  void Show(const std::optional<LevelEnd>& ended);
  // `text` with "{name}" replaced by `value` (every occurrence).
  static std::string Fill(std::string text, std::string_view name, std::string_view value);

 private:
  void HideBehind(bool hidden);
  std::vector<engine::Ref<engine::GameObject>> hidden_;
};
