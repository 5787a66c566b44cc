// The navigation world: agents on Detour path corridors, and the bakes per agent type.
// Sections: agents · world · baking.
#include "engine/nav/nav_world.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/nav_world_impl.h"
#include "engine/physics/collider.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kCorners = 4;                  // corners looked at ahead each update
constexpr float kMovedFromOutside = 1e-4f;   // units; a transform farther than this from where the
                                             // agent left it was moved by someone else
constexpr float kOptimizeInterval = 0.5f;    // s between shortcut searches along a corridor
constexpr float kOptimizeRangeRadii = 30.f;  // how far ahead, in agent radii, a shortcut is looked for
constexpr float kStoppedSpeed = 1e-3f;       // units/s under which an agent with nowhere to go is at rest

const float* F(const Vec3& v) { return &v.x; }
Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

std::string SceneLabel(const Scene& s) { return s.Name().empty() ? std::string("(unnamed)") : s.Name(); }
std::string TypeLabel(std::string_view t) { return t.empty() ? std::string("default") : std::string(t); }

// Turns `q` about the world's up axis towards heading along `dir` (horizontal) by at most
// `maxDegrees`, keeping any tilt (a rocking ship stays rocked).
Quat TurnTowards(const Quat& q, const Vec3& dir, float maxDegrees) {
  Vec3 fwd = q * Vec3(0, 0, 1);
  float have = std::atan2(fwd.x, fwd.z);
  float want = std::atan2(dir.x, dir.z);
  if (std::abs(fwd.x) + std::abs(fwd.z) < 1e-6f) return q;  // looking straight up or down
  float delta = std::remainder(want - have, 2.f * glm::pi<float>());
  float limit = glm::radians(std::max(0.f, maxDegrees));
  delta = std::clamp(delta, -limit, limit);
  return glm::angleAxis(delta, Vec3(0, 1, 0)) * q;
}

}  // namespace

int NavWorld::Impl::EntryIndex(std::string_view type, bool create) {
  for (size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i].type == type) return static_cast<int>(i);
  if (!create) return -1;
  meshes.emplace_back();
  meshes.back().type = std::string(type);
  return static_cast<int>(meshes.size() - 1);
}

float CorridorLength(const NavWorld::AgentSlot& s, const NavMesh& mesh, std::vector<Vec3>* corners) {
  if (!s.placed || !s.planned || s.status == NavPathStatus::Invalid || s.corridor.getPathCount() == 0)
    return std::numeric_limits<float>::infinity();
  constexpr int kMax = 256;
  float pts[kMax * 3];
  int n = 0;
  mesh.Query().findStraightPath(s.corridor.getPos(), s.corridor.getTarget(), s.corridor.getPath(), s.corridor.getPathCount(), pts,
                                nullptr, nullptr, &n, kMax);
  float len = 0;
  Vec3 prev = V(s.corridor.getPos());
  if (corners) corners->assign(1, prev);
  for (int i = 0; i < n; ++i) {
    Vec3 p = V(&pts[i * 3]);
    len += glm::distance(prev, p);
    if (corners && (i > 0 || glm::distance(prev, p) > 1e-5f)) corners->push_back(p);
    prev = p;
  }
  return len;
}

// ---- agents --------------------------------------------------------------------------------------

namespace {

// Puts a slot on the mesh at the place nearest `where` (the object's position) and moves the object
// there. Stays unplaced when the mesh is missing or empty.
void Place(NavWorld::AgentSlot& s, NavMesh* mesh, const Vec3& where) {
  s.placed = false;
  s.planned = false;
  s.velocity = Vec3(0);
  if (!mesh) return;
  NavAgent& a = *s.agent;
  Vec3 foot = where - Vec3(0, a.BaseOffset(), 0);
  Vec3 hit(0);
  NavPolyRef ref = mesh->Nearest(foot, &hit);
  if (!ref) return;
  s.corridor.reset(ref, F(hit));
  s.placed = true;
  Transform& t = a.transform();
  t.SetPosition(hit + Vec3(0, a.BaseOffset(), 0));
  s.written = t.Position();
}

// A path from where the slot is to its agent's destination, or to the nearest place it can reach.
void Plan(NavWorld::AgentSlot& s, NavMesh& mesh) {
  NavAgent& a = *s.agent;
  s.planned = true;
  s.arrived = false;
  s.truncated = false;
  s.optimizeIn = kOptimizeInterval;
  Vec3 start = V(s.corridor.getPos());
  dtPolyRef startRef = s.corridor.getFirstPoly();
  Vec3 end(0);
  bool reachable = false;
  dtPolyRef endRef = mesh.NearestReachable(startRef, a.Destination(), &end, &reachable);
  if (!startRef || !endRef) {
    s.status = NavPathStatus::Invalid;
    s.corridor.reset(startRef, F(start));
    return;
  }
  dtPolyRef path[NavWorld::AgentSlot::kMaxPath];
  int n = 0;
  dtStatus st = mesh.Query().findPath(startRef, endRef, F(start), F(end), &mesh.Filter(), path, &n,
                                      NavWorld::AgentSlot::kMaxPath);
  if (dtStatusFailed(st) || n == 0) {
    s.status = NavPathStatus::Invalid;
    s.corridor.reset(startRef, F(start));
    return;
  }
  // Unreachable: the path goes to the nearest place of the agent's own part of the mesh instead.
  s.status = reachable ? NavPathStatus::Complete : NavPathStatus::Partial;
  if (path[n - 1] != endRef) {
    // Longer than a corridor holds: it ends where the search got to and plans on from there.
    s.status = NavPathStatus::Partial;
    s.truncated = true;
    mesh.Query().closestPointOnPoly(path[n - 1], F(end), &end.x, nullptr);
  }
  s.pathEnd = end;
  s.corridor.setCorridor(F(end), path, n);
}

// The highest speed from which braking at `accel` (applied once a step of `dt`, as the steering
// does) still stops within `distance`: the discrete form of v² = 2·a·d, which would overshoot.
float BrakingSpeed(float distance, float accel, float dt) {
  float step = accel * dt;
  if (step <= 0) return 0;
  return step * (std::sqrt(2.f * distance / (step * dt) + 0.25f) - 0.5f);
}

void Step(NavWorld::AgentSlot& s, NavMesh& mesh, float dt) {
  NavAgent& a = *s.agent;
  Transform& t = a.transform();
  const Vec3 now = t.Position();
  if (!s.placed) {
    Place(s, &mesh, now);
    if (!s.placed) return;
  } else if (glm::distance(now, s.written) > kMovedFromOutside) {
    // While on, the agent owns the position: a rigid body's drift or a push is undone (Warp moves it).
    t.SetPosition(s.written);
  }
  if (a.HasDestination() && (!s.planned || (s.arrived && s.truncated))) Plan(s, mesh);
  if (!(dt > 0)) return;

  const float speed = a.UsedSpeed(), accel = a.UsedAcceleration(), stop = a.UsedStoppingDistance();
  const Vec3 pos = V(s.corridor.getPos());
  const bool route = a.HasDestination() && s.planned && s.status != NavPathStatus::Invalid;
  Vec3 desired(0);
  float toEnd = std::numeric_limits<float>::infinity();
  bool lastLeg = false;  // the next corner is the path's end
  float corners[kCorners * 3];
  unsigned char flags[kCorners];
  dtPolyRef polys[kCorners];
  int n = 0;
  if (route && (!s.arrived || s.velocity != Vec3(0))) {
    n = s.corridor.findCorners(corners, flags, polys, kCorners, &mesh.Query(), &mesh.Filter());
    if (n == 0) {
      // On the end already (Detour drops corners closer than a hundredth of a unit).
      s.arrived = true;
      s.velocity = Vec3(0);
      return;
    }
    float along = 0;
    Vec3 prev = pos;
    for (int i = 0; i < n; ++i) {
      Vec3 c = V(&corners[i * 3]);
      along += glm::distance(Vec2(prev.x, prev.z), Vec2(c.x, c.z));
      prev = c;
    }
    bool endSeen = flags[n - 1] & DT_STRAIGHTPATH_END;
    lastLeg = n == 1 && endSeen;
    if (endSeen) toEnd = along;
    if (endSeen && along <= stop) s.arrived = true;
    if (!s.arrived) {
      Vec3 dir = V(corners) - pos;
      dir.y = 0;
      float len = glm::length(dir);
      if (len > 1e-6f) dir /= len;
      float v = speed;
      if (a.AutoBraking() && endSeen) v = std::min(v, BrakingSpeed(along, accel, dt));
      desired = dir * v;
    }
  }

  // Steer: the velocity turns and changes speed by at most `acceleration` a second. Once arrived it
  // only slows down.
  Vec3 dv = desired - s.velocity;
  dv.y = 0;
  float dvLen = glm::length(dv), maxDv = accel * dt;
  if (dvLen > maxDv) dv *= maxDv / dvLen;
  s.velocity += dv;
  float moving = glm::length(s.velocity);
  if (moving < kStoppedSpeed && glm::length(desired) < kStoppedSpeed) {
    s.velocity = Vec3(0);
    return;
  }

  Vec3 target = pos + s.velocity * dt;
  if (lastLeg && moving * dt >= toEnd) {
    // The step would reach or pass the end: stop on it.
    target = V(corners);
    s.velocity = Vec3(0);
    s.arrived = true;
  }
  s.corridor.movePosition(F(target), &mesh.Query(), &mesh.Filter());
  Vec3 moved = V(s.corridor.getPos());

  if (route && !s.arrived && n > 0 && (s.optimizeIn -= dt) <= 0) {
    s.optimizeIn = kOptimizeInterval;
    s.corridor.optimizePathVisibility(&corners[(n - 1) * 3], kOptimizeRangeRadii * mesh.Settings().agentRadius, &mesh.Query(),
                                      &mesh.Filter());
  }

  Vec3 place = moved + Vec3(0, a.BaseOffset(), 0);
  Vec3 flat(s.velocity.x, 0, s.velocity.z);
  if (a.UpdateRotation() && glm::length(flat) > kStoppedSpeed) {
    t.SetPositionAndRotation(place, TurnTowards(t.Rotation(), flat, a.UsedAngularSpeed() * dt));
  } else {
    t.SetPosition(place);
  }
  s.written = t.Position();
}

}  // namespace

// ---- world ---------------------------------------------------------------------------------------

NavWorld::NavWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
  loopId_ = PlayerLoop::Add(Stage::Routines, [this] {
    if (&Scene::Active() == &scene_) Update(Time::DeltaTime());
  });
}

NavWorld::~NavWorld() {
  PlayerLoop::Remove(loopId_);
  // Agents outlive the world only when a scene is torn down oddly; their handles go stale.
  impl_->slots.ForEach([](uint32_t, AgentSlot& s) {
    if (s.agent) s.agent->world_ = nullptr, s.agent->slot_ = 0;
  });
}

void NavWorld::OnSceneCleared() {}

NavWorld::AgentSlot* NavWorld::SlotOf(const NavAgent& agent) const {
  if (agent.world_ != this || agent.slot_ == 0) return nullptr;
  return impl_->slots.Get(agent.slot_ - 1, agent.slotGeneration_);
}

void NavWorld::AddAgent(NavAgent& agent) {
  if (SlotOf(agent)) return;
  const uint32_t index = impl_->slots.Acquire();
  AgentSlot& s = impl_->slots[index];
  s.agent = &agent;
  s.mesh = impl_->EntryIndex(agent.AgentType(), true);
  agent.world_ = this;
  agent.slot_ = index + 1;
  agent.slotGeneration_ = impl_->slots.Generation(index);

  NavMeshEntry& e = impl_->meshes[static_cast<size_t>(s.mesh)];
  if (!e.attempted) e.dirty = true;  // the first agent of a type asks for its mesh
  // Switched on with a mesh in place: snap now, so the caller sees the agent on the mesh.
  if (e.mesh && !e.dirty) {
    Place(s, e.mesh.get(), agent.transform().Position());
    if (s.placed && agent.HasDestination()) Plan(s, *e.mesh);
  }
}

void NavWorld::RemoveAgent(NavAgent& agent) {
  if (!SlotOf(agent)) return;
  impl_->slots.Release(agent.slot_ - 1);
  agent.world_ = nullptr;
  agent.slot_ = 0;
}

void NavWorld::AgentDestinationChanged(NavAgent& agent, const Vec3& previous, bool hadPrevious) {
  AgentSlot* s = SlotOf(agent);
  if (!s) return;
  NavMesh* mesh = impl_->MeshOf(*s);
  bool ready = mesh && !impl_->meshes[static_cast<size_t>(s->mesh)].dirty && s->placed;
  // A destination that only crept along (a target followed every frame) drags the corridor's end
  // after it instead of searching the whole path again.
  if (ready && hadPrevious && s->planned && s->status == NavPathStatus::Complete &&
      glm::distance(previous, agent.Destination()) <= std::max(1.f, 2.f * mesh->Settings().agentRadius)) {
    Vec3 end(0);
    NavPolyRef ref = mesh->Nearest(agent.Destination(), &end);
    if (ref && s->corridor.moveTargetPosition(F(end), &mesh->Query(), &mesh->Filter()) && s->corridor.getLastPoly() == ref &&
        glm::distance(V(s->corridor.getTarget()), end) < 1e-3f) {
      s->pathEnd = end;
      s->arrived = false;
      return;
    }
  }
  s->planned = false;
  if (ready) Plan(*s, *mesh);  // otherwise it plans once the mesh is baked
}

void NavWorld::AgentPathReset(NavAgent& agent) {
  AgentSlot* s = SlotOf(agent);
  if (!s) return;
  s->planned = false;
  s->arrived = false;
  s->status = NavPathStatus::Invalid;
  if (s->placed) s->corridor.reset(s->corridor.getFirstPoly(), s->corridor.getPos());
}

bool NavWorld::WarpAgent(NavAgent& agent, const Vec3& position) {
  AgentSlot* s = SlotOf(agent);
  NavMesh* mesh = s ? impl_->MeshOf(*s) : nullptr;
  if (!mesh) return false;
  Place(*s, mesh, position);
  if (s->placed && agent.HasDestination()) Plan(*s, *mesh);
  return s->placed;
}

void NavWorld::SurfacesChanged(std::string_view agentType) {
  impl_->meshes[static_cast<size_t>(impl_->EntryIndex(agentType, true))].dirty = true;
}

void NavWorld::ObstaclesChanged() {
  for (auto& e : impl_->meshes)
    if (e.mesh || e.hadSurfaces) e.dirty = true;
}

int NavWorld::AgentCount() const { return static_cast<int>(impl_->slots.Live()); }

const NavMesh* NavWorld::Mesh(std::string_view agentType) const {
  for (auto& e : impl_->meshes)
    if (e.type == agentType) return e.mesh.get();
  return nullptr;
}

std::vector<std::string> NavWorld::AgentTypes() const {
  std::vector<std::string> out;
  for (auto& e : impl_->meshes) out.push_back(e.type);
  return out;
}

bool NavWorld::SamplePosition(std::string_view agentType, const Vec3& point, float maxDistance, Vec3* hit) const {
  const NavMesh* m = Mesh(agentType);
  return m && m->SamplePosition(point, maxDistance, hit);
}

bool NavWorld::NeedsBake() const {
  return std::any_of(impl_->meshes.begin(), impl_->meshes.end(), [](const NavMeshEntry& e) { return e.dirty; });
}

// ---- baking --------------------------------------------------------------------------------------

bool NavWorld::Bake(std::string_view agentType) {
  int index = impl_->EntryIndex(agentType, true);
  NavMeshEntry& e = impl_->meshes[static_cast<size_t>(index)];
  e.dirty = false;
  e.attempted = true;
  ++bakeCount_;

  NavBuildInput input;
  const NavSurface* first = nullptr;
  int surfaces = 0;
  for (NavSurface* surface : scene_.FindAll<NavSurface>()) {
    if (!surface->Enabled() || surface->AgentType() != agentType) continue;
    ++surfaces;
    if (!first) {
      first = surface;
    } else if (!(surface->Settings() == first->Settings())) {
      Log::Warning(fmt::format("NavSurface on '{}': its bake settings differ from those of '{}' for agent type '{}'; "
                               "baking with the latter's",
                               surface->gameObject().Path(), first->gameObject().Path(), TypeLabel(agentType)),
                   surface);
    }
    Vec3 c[4];
    if (surface->WorldCorners(c)) input.AddWalkableQuad(c[0], c[1], c[2], c[3]);
  }
  e.hadSurfaces = surfaces > 0;

  NavBuildResult result;
  if (input.walkableIndices.empty()) {
    result.error = surfaces == 0 ? "no NavSurface of that type is active" : "every NavSurface of that type has no area";
  } else {
    std::vector<Vec3> verts;
    std::vector<uint32_t> idx;
    for (NavObstacle* obstacle : scene_.FindAll<NavObstacle>()) {
      if (!obstacle->Enabled()) continue;
      for (Collider* c : obstacle->Colliders()) {
        verts.clear();
        idx.clear();
        c->AppendWorldTriangles(verts, idx);
        input.AddObstacleTriangles(verts, idx);
      }
    }
    result = NavMeshBuilder::BuildRemembered(input, first->Settings());
  }
  for (auto& w : result.warnings)
    Log::Warning(fmt::format("Navigation bake of agent type '{}' in scene '{}' (settings of NavSurface on '{}'): {}",
                             TypeLabel(agentType), SceneLabel(scene_), first->gameObject().Path(), w),
                 first);
  if (!result.error.empty())
    Log::Error(fmt::format("Navigation bake in scene '{}' found no walkable area for agent type '{}': {}; its agents "
                           "stay where they are",
                           SceneLabel(scene_), TypeLabel(agentType), result.error),
               first);
  e.mesh = std::move(result.mesh);

  // Every agent of the type starts again on the new mesh (old polygon references are gone).
  for (uint32_t i = 0; i < impl_->slots.Capacity(); ++i) {
    if (!impl_->slots.Used(i)) continue;
    AgentSlot& s = impl_->slots[i];
    if (s.mesh != index) continue;
    s.placed = s.planned = s.arrived = false;
    s.status = NavPathStatus::Invalid;
    s.velocity = Vec3(0);
    s.corridor.reset(0, F(Vec3(0)));
    if (!e.mesh) continue;
    Place(s, e.mesh.get(), s.agent->transform().Position());
    if (s.placed && s.agent->HasDestination()) Plan(s, *e.mesh);
  }
  return e.mesh != nullptr;
}

bool NavWorld::Bake() {
  for (NavSurface* surface : scene_.FindAll<NavSurface>())
    if (surface->Enabled()) impl_->EntryIndex(surface->AgentType(), true);
  if (impl_->meshes.empty()) return Bake(std::string_view{});
  bool ok = true;
  for (size_t i = 0; i < impl_->meshes.size(); ++i) {
    std::string type = impl_->meshes[i].type;  // Bake may add entries; copy the name first
    ok = Bake(type) && ok;
  }
  return ok;
}

void NavWorld::BakeIfNeeded() {
  if (scene_.Building()) return;
  for (size_t i = 0; i < impl_->meshes.size(); ++i) {
    NavMeshEntry& e = impl_->meshes[i];
    if (!e.dirty) continue;
    bool hasAgents = false;
    impl_->slots.ForEach([&](uint32_t, const AgentSlot& s) { hasAgents |= s.mesh == static_cast<int>(i); });
    bool hasSurfaces = false;
    for (NavSurface* surface : scene_.FindAll<NavSurface>())
      if (surface->Enabled() && surface->AgentType() == e.type) hasSurfaces = true;
    if (!hasAgents && !hasSurfaces) {
      // Nobody walks this type any more (its level was unloaded): drop it quietly.
      e.dirty = false;
      e.mesh.reset();
      e.hadSurfaces = false;
      continue;
    }
    std::string type = e.type;
    Bake(type);
  }
}

void NavWorld::Update(float dt) {
  if (scene_.Building()) return;
  BakeIfNeeded();
  // Index walk: an agent's transform write may switch another agent on or off.
  for (uint32_t i = 0; i < impl_->slots.Capacity(); ++i) {
    if (!impl_->slots.Used(i)) continue;
    AgentSlot& s = impl_->slots[i];
    NavMesh* mesh = impl_->MeshOf(s);
    if (mesh) Step(s, *mesh, dt);
  }
}

}  // namespace engine
