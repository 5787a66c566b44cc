// Sections: buy button, level label, price label, debug buttons.
#include "game/shipyard/improvement_widgets.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/serialize/scene_manager.h"
#include "engine/core/type_registry.h"
#include "game/core/extensions.h"
#include "game/core/game_manager.h"
#include "game/economy/coins_manager.h"
#include "game/economy/purchases_manager.h"
#include "game/localization/language_manager.h"

#include <string>

ENGINE_REGISTER_COMPONENT(ImprovementBuyButton).Method("BuyClick", &ImprovementBuyButton::BuyClick);
ENGINE_REGISTER_COMPONENT(ImprovementLevelText);
ENGINE_REGISTER_COMPONENT(ImprovementPriceText);
ENGINE_REGISTER_COMPONENT(MoreMonyDebug).Method("OnClick", &MoreMonyDebug::OnClick);
ENGINE_REGISTER_COMPONENT(ResetButton).Method("OnClick", &ResetButton::OnClick);

namespace {

// Looked up without the missing-singleton error: a widget placed without its manager says so itself.
template <class T>
T* Find() {
  // The search only tells whether one exists; Instance() then hands it out. A manager that is in
  // the scene but not yet known as the instance is still found, and a missing one gives null.
  return T::InstanceIsNotNull() || engine::Scene::Active().FindFirst<T>() ? T::Instance() : nullptr;
}

bool DebugMode() {
  GameManager* game = Find<GameManager>();
  // Any missing link counts as no debug mode, so the debug buttons hide when in doubt.
  return game && game->dataInstaller && game->dataInstaller->DebugMode;
}

}  // namespace

// ---- buy button ------------------------------------------------------------------------------------

void ImprovementBuyButton::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("isFirst", isFirst);
  v.Field("notActiveSprite", notActiveSprite);
  // OnFirstFrame overwrites button and image with what it finds on the object, and this sprite too
  // when there is an image; notActiveSprite is not filled in there.
  v.Field("normalSprite", normalSprite);
  v.Field("button", button);
  v.Field("image", image);
}

void ImprovementBuyButton::OnFirstFrame() {
  button = GetComponent<engine::Button>();
  image = GetComponent<engine::UiImage>();
  // Taken before the first UpdateButton, which may already swap in the inactive sprite; read
  // later, that one would be remembered as the normal look.
  if (image) normalSprite = image->SpriteRef();
  purchases_ = Find<PurchasesManager>();
  coins_ = Find<CoinsManager>();
  if (!purchases_ || !coins_) {
    engine::Log::Error("ImprovementBuyButton: needs a PurchasesManager and a CoinsManager in the scene", this);
    return;
  }
  UpdateButton();
  coins_->CoinsCount.GetObservable().Subscribe({this, &ImprovementBuyButton::UpdateButton});
  // isFirst picks the price and level here and again in OnDestroy, so it must not change in
  // between, or the callbacks would stay on the other improvement.
  purchases_->Price(isFirst).Subscribe({this, &ImprovementBuyButton::UpdateButton});
  purchases_->Level(isFirst).GetObservable().Subscribe({this, &ImprovementBuyButton::UpdateButton});
}

void ImprovementBuyButton::OnDestroy() {
  // The callback is built again from the same object and method to match the one subscribed. Each
  // manager is tested separately, since either may be gone or never have been found.
  engine::Callback<> self{this, &ImprovementBuyButton::UpdateButton};
  if (CoinsManager* c = coins_.Get()) c->CoinsCount.GetObservable().UnSubscribe(self);
  if (PurchasesManager* p = purchases_.Get()) {
    p->Price(isFirst).UnSubscribe(self);
    p->Level(isFirst).GetObservable().UnSubscribe(self);
  }
}

void ImprovementBuyButton::UpdateButton() {
  CoinsManager* coins = coins_.Get();
  PurchasesManager* purchases = purchases_.Get();
  if (!coins || !purchases) return;
  // Exactly enough is enough: 100 coins cover a price of 100, 99 do not.
  bool affordable = coins->Balance() >= purchases->Price(isFirst).Value();
  if (engine::Button* b = button.Get()) b->SetInteractable(affordable);
  if (engine::UiImage* i = image.Get()) i->SetSprite(affordable ? normalSprite.Shared() : notActiveSprite.Shared());
}

void ImprovementBuyButton::BuyClick() {
  CoinsManager* coins = coins_.Get();
  PurchasesManager* purchases = purchases_.Get();
  if (!coins || !purchases) return;
  // Read once, before the level rises: if the new level moves the price, the purchase still costs
  // the amount that was checked. With 120 coins and a price of 100, 20 remain.
  int32_t price = purchases->Price(isFirst).Value();
  // The click does not rely on the button's look; a negative price or a short balance ends it
  // before anything is played or stored.
  if (price < 0 || coins->Balance() < price) return;
  engine::Audio::Play("Purchase");
  // Lasts to the end of the method, so both writes have to stay below it.
  engine::PrefsTransaction purchase;  // the level and the price as one commit
  purchases->Level(isFirst).SetValue(purchases->SoundLevel(isFirst) + 1);
  coins->SpendMoney(price);  // covered: checked above
}

// ---- level label -----------------------------------------------------------------------------------

void ImprovementLevelText::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("isFirst", isFirst);
  v.Field("text", text);
}

void ImprovementLevelText::OnFirstFrame() {
  text = GetComponent<engine::TextLabel>();
  purchases_ = Find<PurchasesManager>();
  if (!text || !purchases_) {
    engine::Log::Error("ImprovementLevelText: needs a TextLabel here and a PurchasesManager in the scene", this);
    return;
  }
  purchases_->Level(isFirst).GetObservable().Subscribe({this, &ImprovementLevelText::UpdateText});
  // The language manager is optional: without one the label still follows the level and only
  // misses language changes.
  if ((language_ = Find<LanguageManager>())) language_->CurrentLanguage.Subscribe({this, &ImprovementLevelText::UpdateText});
  // Written now as well: a label that waited for the first change would show its placeholder.
  UpdateText();
}

void ImprovementLevelText::OnDestroy() {
  engine::Callback<> self{this, &ImprovementLevelText::UpdateText};
  if (PurchasesManager* p = purchases_.Get()) p->Level(isFirst).GetObservable().UnSubscribe(self);
  if (LanguageManager* l = language_.Get()) l->CurrentLanguage.UnSubscribe(self);
}

void ImprovementLevelText::UpdateText() {
  engine::TextLabel* label = text.Get();
  PurchasesManager* purchases = purchases_.Get();
  if (!label || !purchases) return;
  // Levels count from 0 and are shown from 1, so a level of 0 reads as 1.
  Extensions::SetLocalizedText(*label, "[improvement.level] " + std::to_string(purchases->SoundLevel(isFirst) + 1));
}

// ---- price label -----------------------------------------------------------------------------------

void ImprovementPriceText::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("isFirst", isFirst);
  v.Field("text", text);
}

void ImprovementPriceText::OnFirstFrame() {
  text = GetComponent<engine::TextLabel>();
  purchases_ = Find<PurchasesManager>();
  if (!text || !purchases_) {
    engine::Log::Error("ImprovementPriceText: needs a TextLabel here and a PurchasesManager in the scene", this);
    return;
  }
  UpdateText();
  // Unlike the level label, this one ignores the language, as it shows a bare number.
  purchases_->Price(isFirst).Subscribe({this, &ImprovementPriceText::UpdateText});
}

void ImprovementPriceText::OnDestroy() {
  if (PurchasesManager* p = purchases_.Get()) p->Price(isFirst).UnSubscribe({this, &ImprovementPriceText::UpdateText});
}

void ImprovementPriceText::UpdateText() {
  if (engine::TextLabel* label = text.Get(); label && purchases_)
    label->SetText(std::to_string(purchases_->Price(isFirst).Value()));
}

// ---- debug buttons ---------------------------------------------------------------------------------

void MoreMonyDebug::OnCreate() {
  // The whole object is switched off, so outside debug mode the button is neither seen nor
  // clicked.
  if (!DebugMode()) gameObject().SetActive(false);
}

void MoreMonyDebug::OnClick() {
  if (CoinsManager* coins = Find<CoinsManager>()) coins->AddMoney(500);
}

void ResetButton::OnCreate() {
  if (!DebugMode()) gameObject().SetActive(false);
}

// Only loads the scene with index 0; stored levels and coins are not cleared here.
void ResetButton::OnClick() { engine::SceneManager::LoadScene(0); }
