#include "game/menus/fit_text.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <vector>

ENGINE_REGISTER_COMPONENT(FitText);

void FitText::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("maxFontSize", maxFontSize);
  v.Field("minFontSize", minFontSize);
  v.Field("group", group);
}

void FitText::OnFirstFrame() {
  label_ = GetComponent<engine::TextLabel>();
  if (engine::TextLabel* l = label_.Get()) {
    // Read before the first Fit, while the label still has its content size and not a reduced one.
    if (maxFontSize <= 0) maxFontSize = l->FontSize();
    l->SetWrapping(false);
  }
  Fit();
}

// Labels change their text from many places (languages, prices, counters); looking once a frame
// costs a string compare and catches them all.
void FitText::OnAfterFrame() {
  engine::TextLabel* l = label_.Get();
  auto* rect = engine::ComponentCast<engine::RectTransform>(&transform());  // every frame: the remembered cast
  if (l && rect && (l->Text() != fitted_ || rect->Size().x != fittedWidth_)) Fit();
}

void FitText::Fit() {
  engine::TextLabel* l = label_.Get();
  auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
  if (!l || !rect) return;
  const engine::Vec2 room = rect->Size();
  float size = maxFontSize;
  l->SetFontSize(size);
  while (size > minFontSize && (l->PreferredSize().x > room.x || l->PreferredSize().y > room.y)) {
    size -= 1;
    l->SetFontSize(size);
  }
  fitted_ = l->Text();
  fittedWidth_ = room.x;
  ownSize_ = size;
  if (!group.empty()) ShareGroupSize();
}

void FitText::ShareGroupSize() {
  // Every member fitted on its own first (a member that has not fitted yet is left to its own first
  // fit, which shares again); then all take the smallest.
  std::vector<FitText*> members;
  float size = ownSize_;
  for (FitText* other : engine::Scene::Active().FindAll<FitText>(true)) {
    if (other->group != group || other->ownSize_ <= 0 || !other->label_) continue;
    members.push_back(other);
    size = std::min(size, other->ownSize_);
  }
  for (FitText* member : members)
    if (engine::TextLabel* l = member->label_.Get(); l && l->FontSize() != size) l->SetFontSize(size);
}
