/*
 * Keeps one agent's settings and destination and reports on its path, while the NavWorld it joins
 * on activation does the planning and moving. Path queries look the agent's slot up afresh through
 * `world_` and give a neutral answer when there is none, so they can be asked of an agent that is
 * switched off. The destination lives here and not in the slot, so it outlasts a spell switched
 * off.
 */
#include "engine/nav/nav_agent.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/nav/nav_world.h"
#include "engine/nav/nav_world_impl.h"

#include <cmath>
#include <limits>

namespace engine {

ENGINE_REGISTER_COMPONENT(NavAgent).Method("ResetPath", &NavAgent::ResetPath);

NavAgent::~NavAgent() {
  // The scene deactivates an agent before deleting it; this covers direct deletes by tools.
  if (world_) world_->RemoveAgent(*this);
}

void NavAgent::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("agentType", agentType_);
  v.Field("speed", speed_);
  v.Field("angularSpeed", angularSpeed_);
  v.Field("acceleration", acceleration_);
  v.Field("stoppingDistance", stoppingDistance_);
  v.Field("autoBraking", autoBraking_);
  v.Field("baseOffset", baseOffset_);
  v.Field("updateRotation", updateRotation_);
}

void NavAgent::OnActivate() {
  if (Scene* s = gameObject().GetScene()) s->System<NavWorld>().AddAgent(*this);
}

void NavAgent::OnDeactivate() {
  if (world_) world_->RemoveAgent(*this);
}

void NavAgent::SetAgentType(std::string type) {
  if (type == agentType_) return;
  // Copied first, so that the agent rejoins the same world whatever removal does to `world_`. It
  // leaves under its old type and joins under the new one.
  NavWorld* w = world_;
  if (w) w->RemoveAgent(*this);
  agentType_ = std::move(type);
  if (w) w->AddAgent(*this);
}

Vec3 NavAgent::Destination() const {
  if (hasDestination_) return destination_;
  return HasGameObject() ? transform().Position() : Vec3(0);
}

bool NavAgent::SetDestination(const Vec3& target) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
    Log::Warning(fmt::format("NavAgent on '{}': destination ({}, {}, {}) is not a point; ignored",
                             HasGameObject() ? gameObject().Path() : std::string("?"), target.x, target.y, target.z),
                 this);
    return false;
  }
  NavWorld::AgentSlot* s = world_ ? world_->SlotOf(*this) : nullptr;
  // The same destination again (a state that sets it every frame) keeps the path it has.
  if (hasDestination_ && target == destination_ && (!s || s->planned)) return true;
  // Saved because `destination_` is already overwritten when the world is told. With no world the
  // target is only stored, and PathPending() reads true until a slot has planned it.
  Vec3 previous = destination_;
  bool hadDestination = hasDestination_;
  destination_ = target;
  hasDestination_ = true;
  if (world_) world_->AgentDestinationChanged(*this, previous, hadDestination);
  return true;
}

void NavAgent::ResetPath() {
  // `destination_` keeps its old value, but with the flag down a later request for that same point
  // is not taken for a repeat.
  hasDestination_ = false;
  if (world_) world_->AgentPathReset(*this);
}

bool NavAgent::Warp(const Vec3& position) { return world_ && world_->WarpAgent(*this, position); }

bool NavAgent::IsOnNavMesh() const {
  NavWorld::AgentSlot* s = world_ ? world_->SlotOf(*this) : nullptr;
  return s && s->placed && world_->impl_->MeshOf(*s);
}

bool NavAgent::HasPath() const {
  NavWorld::AgentSlot* s = world_ ? world_->SlotOf(*this) : nullptr;
  return hasDestination_ && s && s->placed && s->planned && s->status != NavPathStatus::Invalid;
}

bool NavAgent::PathPending() const {
  NavWorld::AgentSlot* s = world_ ? world_->SlotOf(*this) : nullptr;
  // A slot that was planned and found no path is not pending; PathStatus() shows it as Invalid.
  return hasDestination_ && !(s && s->planned);
}

NavPathStatus NavAgent::PathStatus() const {
  NavWorld::AgentSlot* s = world_ ? world_->SlotOf(*this) : nullptr;
  return hasDestination_ && s && s->planned ? s->status : NavPathStatus::Invalid;
}

float NavAgent::RemainingDistance() const {
  if (!hasDestination_) return 0;
  NavWorld::AgentSlot* s = world_ ? world_->SlotOf(*this) : nullptr;
  NavMesh* mesh = s ? world_->impl_->MeshOf(*s) : nullptr;
  // Infinity, since a 0 here would look like an agent that has arrived.
  return mesh ? CorridorLength(*s, *mesh, nullptr) : std::numeric_limits<float>::infinity();
}

Vec3 NavAgent::PathEnd() const {
  NavWorld::AgentSlot* s = world_ ? world_->SlotOf(*this) : nullptr;
  return hasDestination_ && s && s->planned && s->status != NavPathStatus::Invalid ? s->pathEnd : Destination();
}

std::vector<Vec3> NavAgent::PathCorners() const {
  std::vector<Vec3> out;
  NavWorld::AgentSlot* s = world_ ? world_->SlotOf(*this) : nullptr;
  NavMesh* mesh = s ? world_->impl_->MeshOf(*s) : nullptr;
  // The same routine gives RemainingDistance() its length, so corners and distance agree.
  if (hasDestination_ && mesh) CorridorLength(*s, *mesh, &out);
  return out;
}

Vec3 NavAgent::Velocity() const {
  NavWorld::AgentSlot* s = world_ ? world_->SlotOf(*this) : nullptr;
  return s ? s->velocity : Vec3(0);
}

float NavAgent::Checked(float value, const char* name) const {
  // NaN fails this test just as negatives do; positive infinity passes unchanged.
  if (value >= 0) return value;
  // NaN never equals itself, hence the isnan pair. A speed of -2 read every frame warns once, a
  // change to -3 warns again, and going back to -2 stays silent.
  for (auto& [n, v] : warned_)
    if (n == name && (v == value || (std::isnan(v) && std::isnan(value)))) return 0;
  warned_.emplace_back(name, value);
  Log::Warning(fmt::format("NavAgent on '{}': {} {} is not a size; using 0",
                           HasGameObject() ? gameObject().Path() : std::string("?"), name, value),
               this);
  return 0;
}

float NavAgent::UsedSpeed() const { return Checked(speed_, "speed"); }
float NavAgent::UsedAcceleration() const { return Checked(acceleration_, "acceleration"); }
float NavAgent::UsedAngularSpeed() const { return Checked(angularSpeed_, "angularSpeed"); }
float NavAgent::UsedStoppingDistance() const { return Checked(stoppingDistance_, "stoppingDistance"); }

}  // namespace engine
