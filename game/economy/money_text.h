// MoneyText: the HUD label of the coin balance. It shows what CoinsManager gives it (ChangeMoney); the
// manager follows the stored balance, through which every change goes, so the label shows each change
// at once. A value given before the label's first frame is shown at that frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text_label.h"

#include <cstdint>

class MoneyText : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> text;  // the label on this object (taken before the first frame)

  void Visit(engine::FieldVisitor& v) override;  // text
  void OnFirstFrame() override;
  // Shows `money` as a plain decimal integer.
  void ChangeMoney(int32_t money);

 private:
  int32_t shown_ = 0;
  bool given_ = false;
};
