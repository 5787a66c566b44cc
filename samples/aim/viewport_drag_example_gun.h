// ViewportDragExampleGun: a gun turned by dragging over the scene's ViewportDragInput area: across
// turns its yaw, up and down its pitch (dragging up lowers the x angle), by `sensetivity` degrees per
// full-screen drag, within limits round its starting angles. A drag step that would reach or cross a
// limit is dropped whole, so the gun stops short of the limit rather than on it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

class ViewportDragExampleGun : public engine::Component {
 public:
  engine::Ref<engine::Transform> gun;
  float rotationSpeed = 7;
  engine::Vec2 sensetivity{70, 70};        // degrees per full-screen drag (x: yaw, y: pitch)
  engine::Vec2 positiveMaxAngles{45, 45};  // x pitch, y yaw
  engine::Vec2 negativeMaxAngles{-45, -45};
  bool screenRatioFreedom = true;  // pitch scaled by the screen's height over its width
  engine::Vec2 positiveMaxAnglesCurrent{0}, negativeMaxAnglesCurrent{0};
  engine::Vec2 startLocalEuler{0};
  engine::Vec3 currentAngle{0};  // the target Euler angles, degrees

  void Visit(engine::FieldVisitor& v)
      override;  // gun, rotationSpeed, sensetivity, positiveMaxAngles, negativeMaxAngles, screenRatioFreedom, currentAngle
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroy() override;
  // What a drag of `delta` (viewport units) does to the target angles.
  void OnDragPointer(engine::Vec2 delta, engine::Vec2 position);

 private:
  bool subscribed_ = false;
};
