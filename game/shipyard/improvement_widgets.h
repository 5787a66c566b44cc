// The widgets of the two improvements. Each has `isFirst` (true: improvement 0, false: improvement 1)
// and takes its level and price from PurchasesManager before its first frame.
//   ImprovementBuyButton   buys one level; disabled, with its grey sprite, while the balance is short
//   ImprovementLevelText   "[improvement.level] " and the level counted from 1, in the current language
//   ImprovementPriceText   the price as a plain number
// They keep their subscriptions only as long as they live: a widget destroyed with its scene takes
// its callbacks back from values that may outlive it (the language manager does).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/field_visitor.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"

class CoinsManager;
class LanguageManager;
class PurchasesManager;

class ImprovementBuyButton : public engine::Component {
 public:
  bool isFirst = true;
  engine::AssetRef<engine::Sprite> notActiveSprite;  // shown while the balance is short
  engine::AssetRef<engine::Sprite> normalSprite;     // the image's own sprite, taken before the first frame
  engine::Ref<engine::Button> button;
  engine::Ref<engine::UiImage> image;

  void Visit(engine::FieldVisitor& v) override;  // isFirst, notActiveSprite, normalSprite, button, image
  void OnFirstFrame() override;
  void OnDestroy() override;

  void UpdateButton();
  // One level more, paid through CoinsManager (the counter shows the new balance at once), the level
  // and the price in one store commit.
  // Refused when the balance is short, also when called by something other than the button.
  void BuyClick();

 private:
  engine::Ref<PurchasesManager> purchases_;
  engine::Ref<CoinsManager> coins_;
};

class ImprovementLevelText : public engine::Component {
 public:
  bool isFirst = true;
  engine::Ref<engine::TextLabel> text;

  void Visit(engine::FieldVisitor& v) override;  // isFirst, text
  void OnFirstFrame() override;
  void OnDestroy() override;
  void UpdateText();

 private:
  engine::Ref<PurchasesManager> purchases_;
  engine::Ref<LanguageManager> language_;
};

class ImprovementPriceText : public engine::Component {
 public:
  bool isFirst = true;
  engine::Ref<engine::TextLabel> text;

  void Visit(engine::FieldVisitor& v) override;  // isFirst, text
  void OnFirstFrame() override;
  void OnDestroy() override;
  void UpdateText();

 private:
  engine::Ref<PurchasesManager> purchases_;
};

// Debug: 500 coins. Hidden unless the data settings' debug mode is on.
class MoreMonyDebug : public engine::Component {
 public:
  void OnCreate() override;
  void OnClick();
};

// Debug: plays the game scene again from its start; stored values are kept. Hidden unless debug mode.
class ResetButton : public engine::Component {
 public:
  void OnCreate() override;
  void OnClick();
};
