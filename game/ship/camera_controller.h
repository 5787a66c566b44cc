// CameraController: the one follow camera. While sailing it trails its target (the ship) at `offset`,
// rising by up to `maxOffsetWhileMoving` while the stick is held so that more sea ahead comes into
// view; in port it flies to the port's camera pose and stays there. Leaving port turns it back to its
// sailing pitch, and once that turn is done it raises ActiveFuel (the fuel gauge comes back).
//
// The follow is a fixed share of the remaining distance per frame (`speed`, clamped to 0-1), the same
// at any frame rate; 1 and above sit the camera exactly on its goal.
#pragma once

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/core/singleton.h"

namespace engine {
class GameObject;
class Transform;
}

class Port;
enum class PortVisit;

class CameraController : public Singleton<CameraController> {
 public:
  static constexpr float kPortFlightSeconds = 1.f;  // the glide into a port's pose and the turn back
  static inline const engine::Vec3 kSailingEuler{80, 0, 0};

  engine::Ref<engine::Transform> target;  // the ship while sailing, the port's camera pose in port
  engine::Vec3 offset{0};                 // camera position relative to the target
  float maxOffsetWhileMoving = 5;         // units of extra height at most
  float speed = 10;                       // share of the way to the goal per frame, clamped to 0-1
  float offsetOn = 10;                    // extra height gained per second while the stick is held
  float offsetOff = 20;                   // extra height lost per second while it is centred
  float currentOffsetWhileMoving = 0;
  bool portEnter = false;                 // in port: the camera holds the port's pose
  engine::Action<> ActiveFuel;            // raised when the turn back to the sailing pitch is done

  void Visit(engine::FieldVisitor& v) override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnAfterFrame() override;

  void SetTarget(engine::Transform* newTarget);
  // Port mode on: glide to the target's pose (the port's camera point, set just before). Off: follow
  // again at once while the pitch turns back to the sailing angle; ActiveFuel when the turn is done.
  void SetPort(bool port);
  // Called by the ship every physics step while steering is on: non-zero while the stick is held.
  void ChangeMovingOffset(float input);
  // SetPort(false), for the leave-port button's call list (which calls methods without arguments).
  void SetPortOff() { SetPort(false); }

  // Where the follow is heading this frame (target + offset + the moving height); the camera's own
  // position without a target.
  engine::Vec3 FollowGoal() const;

 private:
  // A port docking the ship: the camera flies to the port's pose.
  void OnPortVisit(Port& port, engine::GameObject& ship, PortVisit what);
  void Listen(bool on);

  engine::Tween move_, turn_;
  bool listening_ = false;
};
