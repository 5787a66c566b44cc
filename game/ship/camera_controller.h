// CameraController: the one follow camera. While sailing it trails its target (the ship) at `offset`,
// rising by up to `maxOffsetWhileMoving` while the stick is held so that more sea ahead comes into
// view; in port it flies to the port's camera pose and stays there. Leaving port turns it back to its
// sailing pitch, and once that turn is done it raises ActiveFuel (the fuel gauge comes back).
//
// The follow is a fixed share of the remaining distance per frame (`speed`, clamped to 0-1), the same
// at any frame rate; 1 and above sit the camera exactly on its goal.
//
// Two things of our own on top: the goal leads the ship by where it will be `lookAhead` seconds on
// (eased in and out, so a turn swings the view rather than jumping it; across the screen, which is
// narrower than it is tall, by a little over half as much), so more of the sea in front shows; and
// Shake jolts the camera for a hit. Both are drawn from the ship's drawn motion and the frame clock,
// never from the game's random numbers, so replays and the balance are untouched.
#pragma once

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/core/singleton.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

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
  float lookAhead = 0;          // s of the ship's travel the goal leads it by; 0 = centred
  bool portEnter = false;       // in port: the camera holds the port's pose
  engine::Action<> ActiveFuel;  // raised when the turn back to the sailing pitch is done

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

  // A jolt of `amplitude` units that dies away over `seconds` (a hit); a new one replaces the last.
  void Shake(float seconds, float amplitude);
  bool Shaking() const { return shakeLeft_ > 0; }

  // Where the follow is heading this frame (target + offset + the moving height + the lead); the
  // camera's own position without a target.
  engine::Vec3 FollowGoal() const;
  engine::Vec3 Lead() const { return lead_; }

 private:
  static constexpr float kLeadEase = 1.6f;     // share of the way to the new lead per second (eased)
  static constexpr float kLeadAcross = 0.55f;  // the lead across the screen against along it
  static constexpr float kTeleport = 40.f;     // u/s: faster than any ship, the ship was put somewhere

  void UpdateLead(float dt);
  engine::Vec3 ShakeOffset(float dt);

  // A port docking the ship: the camera flies to the port's pose.
  void OnPortVisit(Port& port, engine::GameObject& ship, PortVisit what);
  void Listen(bool on);

  engine::Tween move_, turn_;
  bool listening_ = false;
  engine::Vec3 lead_{0}, lastAt_{0};
  bool haveLastAt_ = false;
  float shakeLeft_ = 0, shakeSeconds_ = 0, shakeAmplitude_ = 0, shakeClock_ = 0;
  engine::Vec3 shake_{0};  // the jolt added to the camera last frame
};
