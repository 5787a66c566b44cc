// HitFeedback: makes a hit on the ship felt. When a bite or a wave takes boxes from the hold
// (CargoContainer::BoxesLost) it flashes the screen's edges red, floats the count lost ("−3") up
// from where the ship was hit, jolts the follow camera and plays the "Hit" sound. It finds the ship's
// hold by itself (the level's ship is built after the HUD) and only shows: no game state changes
// and no random numbers are drawn, so replays and the balance see nothing of it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <string>
#include <vector>

namespace engine {
class Graphic;
class RectTransform;
}  // namespace engine
class CargoContainer;

class HitFeedback : public engine::Component {
 public:
  engine::Ref<engine::Graphic> edge;         // the red edge glow over the whole screen (clear at rest)
  engine::Ref<engine::RectTransform> count;  // the "−N" label, its shadow a child; hidden at rest
  float flashSeconds = 0.5f;                 // the edges' flash, rising fast and fading
  float flashAlpha = 0.85f;                  // the flash's strongest opacity
  float riseSeconds = 1.1f;                  // the count's climb and fade
  float risePixels = 110;                    // how far it climbs, in canvas units
  float shakeSeconds = 0.35f;                // the camera's jolt
  float shakeAmplitude = 0.7f;               // world units

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDeactivate() override;
  void OnFrame() override;

  // What a hit of `boxes` shows, from the ship at `shipAt` (also called by the hold's event).
  void Show(int boxes, engine::Vec3 shipAt);
  bool Showing() const { return flashLeft_ > 0 || riseLeft_ > 0; }
  // "−3": the minus sign, not a hyphen.
  static std::string CountText(int boxes);

 private:
  static constexpr float kAboveDeck = 30;  // canvas units between the deck and the count at first

  void Hook();
  void OnBoxesLost(int boxes);
  void SetAlpha(engine::Graphic& g, float alpha) const;
  void Place();

  engine::Ref<CargoContainer> hold_;
  float flashLeft_ = 0, riseLeft_ = 0;
  engine::Vec3 hitAt_{0};
  std::vector<float> restAlpha_;  // each label's own opacity (the shadow's is less than 1)
};
