/*
 * Repaints the tab buttons of a panel whenever that panel reports a chosen page. On the first
 * frame it finds the panel, subscribes to it and paints once from the page that is already active;
 * on destruction it unsubscribes. Show keeps no record of the choice and repaints the tabs from
 * the index it is given.
 */
#include "game/menus/tab_look.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/core/extensions.h"

ENGINE_REGISTER_COMPONENT(TabLook);

void TabLook::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("tabPanel", tabPanel);
  v.Field("selectedSprite", selectedSprite);
  v.Field("otherSprite", otherSprite);
}

void TabLook::OnFirstFrame() {
  if (!tabPanel) tabPanel = gameObject().GetComponent<TabPanel>();
  TabPanel* panel = tabPanel.Get();
  if (!panel) return;
  panel->OnPageSelected.Add({this, &TabLook::Show});
  // Read the pages from their parent: the panel may take its own first frame after this one.
  if (engine::Transform* pages = panel->tabPagesParent.Get()) {
    const std::vector<engine::Transform*> children = Extensions::GetChildes(*pages);
    for (size_t i = 0; i < children.size(); ++i)
      if (children[i]->gameObject().ActiveSelf()) {
        // The page's place among its siblings serves as the tab number, and the first active page
        // wins; with none active the tabs stay as built.
        Show(static_cast<int>(i));
        break;
      }
  }
}

void TabLook::OnDestroy() {
  if (TabPanel* panel = tabPanel.Get()) panel->OnPageSelected.Remove({this, &TabLook::Show});
}

void TabLook::Show(int index) {
  TabPanel* panel = tabPanel.Get();
  if (!panel || !selectedSprite || !otherSprite) return;
  const std::vector<engine::Button*> tabs = panel->TabButtons();
  for (size_t i = 0; i < tabs.size(); ++i)
    if (auto* image = tabs[i]->gameObject().GetComponent<engine::UiImage>())
      image->SetSprite(static_cast<int>(i) == index ? selectedSprite.Shared() : otherSprite.Shared());
}
