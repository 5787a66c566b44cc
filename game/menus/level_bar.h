// LevelBar: a row of circles for the levels of a stage: those before the current one are lit, the
// current one carries its number (on currentSprite, when set, so it stands out), the later ones are
// dark with their numbers. Each circle is 100 units wide and the bar takes the width of its circles.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

class LevelBar : public engine::Component {
 public:
  static constexpr float kCircleWidth = 100.f;

  engine::AssetRef<engine::Template> circleTemplate;
  engine::AssetRef<engine::Sprite> offSprite, onSprite;
  engine::AssetRef<engine::Sprite> currentSprite;  // the current level's circle; offSprite when unset
  bool initAtStart = true;
  int startMaxValue = 5;
  engine::Ref<engine::RectTransform> rectTransform;
  int value = 0;
  int maxValue = 0;  // circles made

  void Visit(engine::FieldVisitor& v) override;  // the fields above, in order
  void OnFirstFrame() override;

  void SetMaxValue(int n);
  void SetValue(int v);
  int Value() const { return value; }
  int MaxValue() const { return maxValue; }
};
