/*
 * Collects the pages and hooks up the tab buttons on the first frame, then switches pages on
 * request. A tab's click calls SelectPage with its number, which hides the active pages, shows the
 * chosen one and tells the listeners.
 */
#include "game/menus/tab_panel.h"

#include "engine/core/log.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "game/core/extensions.h"

ENGINE_REGISTER_COMPONENT(TabPanel);

void TabPanel::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("tabButtonsParent", tabButtonsParent);
  v.Field("tabPagesParent", tabPagesParent);
  v.Field("pages", pages);
}

void TabPanel::OnFirstFrame() {
  // The list is rebuilt from the parent's children, so entries loaded into it are dropped and no
  // page is entered twice.
  pages.clear();
  if (engine::Transform* p = tabPagesParent.Get())
    for (engine::Transform* child : Extensions::GetChildes(*p)) pages.emplace_back(&child->gameObject());
  const std::vector<engine::Button*> tabs = TabButtons();
  for (size_t i = 0; i < tabs.size(); ++i)
    tabs[i]->onClick.AddListener([this, index = static_cast<int>(i)] { SelectPage(index); });
}

std::vector<engine::Button*> TabPanel::TabButtons() const {
  std::vector<engine::Button*> tabs;
  if (engine::Transform* buttons = tabButtonsParent.Get())
    for (engine::Transform* child : Extensions::GetChildes(*buttons))
      if (engine::Button* button = child->gameObject().GetComponent<engine::Button>()) tabs.push_back(button);
  return tabs;
}

void TabPanel::SelectPage(int index) {
  if (index < 0 || index >= static_cast<int>(pages.size())) {
    engine::Log::Error(fmt::format("TabPanel: there is no page {} (pages: {})", index, pages.size()), this);
    return;
  }
  // The chosen page is hidden too if it was showing, so choosing it again turns it off and on.
  for (const auto& page : pages)
    if (engine::GameObject* g = page.Get(); g && g->ActiveSelf()) g->SetActive(false);
  if (engine::GameObject* g = pages[static_cast<size_t>(index)].Get()) g->SetActive(true);
  // Comes last, so that listeners find the switch already made.
  OnPageSelected.Invoke(index);
}
