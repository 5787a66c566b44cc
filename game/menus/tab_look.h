// TabLook: shows which tab of a TabPanel is chosen. The chosen tab's button image takes
// `selectedSprite`, the others `otherSprite`; the tabs count as the panel counts them (children of its
// buttons parent that carry a button). Before any choice the chosen tab is the one whose page is
// active as built, so an opened shop shows its first tab lit. Without a sprite the tabs are left as
// they are.
// Content: {"type": "TabLook", "selectedSprite": "UI/ButtonGreenSliced.json", "otherSprite": "UI/ButtonGreySliced.json"}
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/sprite.h"
#include "game/menus/tab_panel.h"

class TabLook : public engine::Component {
 public:
  engine::Ref<TabPanel> tabPanel;  // the one on this object when not set
  engine::AssetRef<engine::Sprite> selectedSprite, otherSprite;

  void Visit(engine::FieldVisitor& v) override;  // tabPanel, selectedSprite, otherSprite
  void OnFirstFrame() override;
  void OnDestroy() override;

  // Lights tab `index` and dims the others.
  void Show(int index);
};
