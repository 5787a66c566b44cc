// MoneyText: the HUD label of the coin balance. It shows the stored balance before its first frame and
// afterwards only what CoinsManager tells it (ChangeMoney), so coins that pay by writing the store
// directly show up at the next AddMoney or SpendMoney.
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
};
