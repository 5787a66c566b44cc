// TabPanel: tab buttons that switch pages. Each child of `tabButtonsParent` that carries a button
// selects the page of its number among the buttons (children without one take no number); the pages
// are the children of `tabPagesParent`. No page is chosen at start.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <vector>

namespace engine {
class Button;
}

class TabPanel : public engine::Component {
 public:
  engine::Action<int> OnPageSelected;
  engine::Ref<engine::Transform> tabButtonsParent, tabPagesParent;
  std::vector<engine::Ref<engine::GameObject>> pages;

  void Visit(engine::FieldVisitor& v) override;  // tabButtonsParent, tabPagesParent, pages
  void OnFirstFrame() override;
  // An index outside the pages is refused with an error (the buttons never make one).
  void SelectPage(int index);
  const std::vector<engine::Ref<engine::GameObject>>& Pages() const { return pages; }
  // The tabs in their numbering: the children of `tabButtonsParent` that carry a button.
  std::vector<engine::Button*> TabButtons() const;
};
