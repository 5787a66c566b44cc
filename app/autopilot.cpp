// Sections: policy names · what the autopilot sees · the run's own count · shopping in port ·
// sailing (path, refuelling, hazards, getting unstuck) · the stick and taps · the report.
#include "app/autopilot.h"

#include "app/scenario.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "game/cargo/cargo_container.h"
#include "game/orders/compass.h"
#include "game/cargo/port.h"
#include "game/economy/coins_manager.h"
#include "game/hazards/field_of_view.h"
#include "game/hazards/shark.h"
#include "game/hazards/wave.h"
#include "game/levels/level_manager.h"
#include "game/ship/fuel.h"
#include "game/ship/player_move_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (its header does not ship with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>

namespace {

constexpr const char* kTapToStart = "Dialogs/StartGameMenu/TapToStart";
constexpr const char* kShopPanel = "Canvas/ShopPanel";
constexpr const char* kLeavePort = "Canvas/ShopPanel/LeavePort";
constexpr const char* kShipPage = "Canvas/ShopPanel/Pages/Ship";

constexpr float kShipSpeed = 9;         // units/s under a pushed stick (the ship template's)
constexpr double kTapGap = 0.3;         // s between two taps, as a quick thumb gives them
constexpr double kRepathEvery = 0.5;    // s between two path queries
constexpr float kCornerReached = 2.0f;  // units: a path corner nearer than this is passed
constexpr float kConeMargin = 5.f;      // units beyond a cone's reach that are kept clear
constexpr float kConeMarginDeg = 15.f;  // degrees beyond its catching half-angle (a shark turns at its loop's corners)
constexpr float kWaveClear = 10.f;      // units kept between the ship and a wave's centre
constexpr double kLookAhead = 2.0;      // s of sailing a candidate heading is checked over
constexpr float kFuelReserve = 1.3f;    // the tank must hold this times a leg's need, or refuel first

// The objects the autopilot keeps looking at, by path: a path lookup walks the whole scene, so each
// is looked up again only when what it found is gone (a scene reload) or, while missing, twice a second.
struct Watched {
  engine::Ref<engine::GameObject> object;
  int64_t retryAt = 0;
};
std::map<std::string, Watched, std::less<>> g_watched;
int64_t g_frame = 0;

engine::GameObject* Active(std::string_view path) {
  auto it = g_watched.find(path);
  if (it == g_watched.end()) it = g_watched.emplace(std::string(path), Watched{}).first;
  Watched& w = it->second;
  if (!w.object && g_frame >= w.retryAt) {
    w.object = engine::Scene::Active().FindPath(path);
    w.retryAt = g_frame + 30;
  }
  engine::GameObject* g = w.object.Get();
  return g && g->ActiveInHierarchy() ? g : nullptr;
}

// A price as its label shows it; -1 when the label is missing, hidden or not a number.
int32_t ShownPrice(std::string_view item) {
  engine::GameObject* g = Active(std::string(kShipPage) + "/" + std::string(item) + "/Buy/Price");
  auto* label = g ? g->GetComponent<engine::TextLabel>() : nullptr;
  if (!label) return -1;
  const std::string& t = label->Text();
  int32_t v = -1;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && p == t.data() + t.size() ? v : -1;
}

// The level bar of an upgrade: full at its highest level.
bool BarFull(std::string_view item) {
  engine::GameObject* g = Active(std::string(kShipPage) + "/" + std::string(item) + "/Bar/Fill");
  auto* image = g ? g->GetComponent<engine::UiImage>() : nullptr;
  return image && image->FillAmount() >= 0.999f;
}

engine::Vec2 Flat(const engine::Vec3& v) { return {v.x, v.z}; }

// The process's resident memory (KiB) from /proc; 0 where there is none.
int64_t ResidentKiB() {
  std::ifstream in("/proc/self/statm");
  int64_t size = 0, resident = 0;
  if (!(in >> size >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Live heap in KiB (every arena, small blocks and mapped ones), or -1 where the C library has no count.
// Under the address sanitizer its own allocator serves every block and says what it holds for us (its
// resident size also counts the freed blocks it quarantines and its shadow memory).
int64_t HeapInUseKiB() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes() / 1024);
#elif defined(__GLIBC__)
  struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>((m.uordblks + m.hblkhd) / 1024);
#else
  return -1;
#endif
}

}  // namespace

std::optional<AutopilotPolicy> ParseAutopilotPolicy(std::string_view name) {
  if (name == "careful") return AutopilotPolicy::Careful;
  if (name == "careless") return AutopilotPolicy::Careless;
  return std::nullopt;
}

const char* AutopilotPolicyName(AutopilotPolicy policy) { return policy == AutopilotPolicy::Careful ? "careful" : "careless"; }

// ---- what the autopilot sees ---------------------------------------------------------------------

struct Autopilot::Sight {
  engine::GameObject* layout = nullptr;
  engine::GameObject* ship = nullptr;
  engine::Vec3 shipAt{0};
  size_t hold = 0;
  float fuel = 0, fuelMax = 0, fuelPerSecond = 0;
  bool onWave = false;
  bool atPort = false;  // the ship is being received, docked or unloaded
  bool shopOpen = false;
  bool startScreen = false;
  engine::Transform* target = nullptr;   // the compass's port
  engine::Transform* passage = nullptr;  // the way out of the level, once its gate is seen open
  std::vector<Port*> ports;
  int32_t balance = 0;
};

Autopilot::Autopilot(AutopilotPolicy policy, int levelsToPlay, bool trace)
    : policy_(policy), levelsToPlay_(levelsToPlay), trace_(trace) {
  g_watched.clear();
}

void Autopilot::Think(double now, int64_t frame, std::vector<InputEvent>& out) {
  g_frame = frame;
  if (pendingUp_) {
    InputEvent up = *pendingUp_;
    up.frame = frame;
    out.push_back(up);
    pendingUp_.reset();
  }
  Sight s;
  s.startScreen = Active(kTapToStart) != nullptr;
  s.shopOpen = Active(kShopPanel) != nullptr;
  if (CoinsManager::InstanceIsNotNull()) s.balance = CoinsManager::Instance()->Balance();
  if (LevelManager::InstanceIsNotNull()) {
    if (engine::GameObject* level = LevelManager::Instance()->currentLevel.Get()) {
      s.layout = level;
      if (engine::Transform* ship = level->transform().Find("Ship")) {
        s.ship = &ship->gameObject();
        s.shipAt = ship->Position();
        if (auto* hold = s.ship->GetComponent<CargoContainer>()) s.hold = hold->Cargoes.size();
        if (auto* fuel = s.ship->GetComponent<Fuel>()) {
          s.fuel = fuel->CurrentFuel();
          s.fuelMax = fuel->MaxFuelReserve();
          s.fuelPerSecond = fuel->_fuelForDriving * 50;  // one charge a physics step of 0.02 s
          s.atPort = fuel->OnPort();                     // the gauge hides in port
        }
        if (auto* move = s.ship->GetComponent<PlayerMoveController>()) s.onWave = move->OnWave();
        if (engine::Transform* arrow = ship->Find("CompassArrow"))
          if (auto* compass = arrow->gameObject().GetComponent<Compass>()) s.target = compass->Target();
      }
      engine::Transform* boom = level->transform().Find("Gate/Boom");
      if (boom && !boom->gameObject().ActiveInHierarchy()) s.passage = level->transform().Find("Passage");
      if (level != portsOf_.Get()) {
        portsOf_ = level;
        ports_.clear();
        for (Port* p : level->GetComponentsInChildren<Port>()) ports_.emplace_back(p);
      }
      for (const engine::Ref<Port>& p : ports_)
        if (Port* port = p.Get()) s.ports.push_back(port);
    }
  }
  Track(s, now);
  if (s.startScreen) {
    Steer(std::nullopt, frame, out);
    Tap(kTapToStart, now, frame, out);
    return;
  }
  if (!s.ship) return;
  if (!s.shopOpen) return Sail(s, now, frame, out);
  // In port the agent docks the ship: the stick is let go.
  Steer(std::nullopt, frame, out);
  if (!pendingUp_ && now >= nextTapAt_) {
    // Leave once the port has given its boxes (the hold is full and has stopped changing) and the
    // shopping is done; a port that gives nothing is left after a while all the same.
    const bool settled = s.hold > 0 && now - holdStableSince_ >= 0.8 && now - portSince_ >= 2.5;
    if (settled || now - portSince_ > 12) {
      const int32_t hold = ShownPrice("Hold"), tank = ShownPrice("Tank"), ship = ShownPrice("NextShip");
      std::string buy;
      int32_t price = 0;
      // The hold first, while it is affordable and cheap next to the ship it delays.
      if (hold >= 0 && hold <= s.balance && !BarFull("Hold") && (ship < 0 || hold * 4 <= ship)) buy = "Hold", price = hold;
      else if (tankWanted_ && tank >= 0 && tank <= s.balance && !BarFull("Tank") && (ship < 0 || tank * 4 <= ship))
        buy = "Tank", price = tank;
      else if (ship >= 0 && ship <= s.balance) buy = "NextShip", price = ship;
      if (!buy.empty()) {
        if (Tap(std::string(kShipPage) + "/" + buy + "/Buy", now, frame, out)) {
          pendingPurchase_ = AutopilotStats::Purchase{now, buy == "Hold" ? "hold" : buy == "Tank" ? "tank" : "ship", price};
          if (buy == "Tank") tankWanted_ = false;
        }
      } else {
        Tap(kLeavePort, now, frame, out);
      }
    }
  }
}

// ---- the run's own count -------------------------------------------------------------------------

void Autopilot::Track(const Sight& s, double now) {
  const int32_t level = engine::Prefs::GetInt(LevelManager::kCurrentLevelKey, 0);
  if (!started_) {
    started_ = true;
    level_ = level;
    levelStart_ = now;
    balance_ = s.balance;
    stats_.startBalance = s.balance;
    holdCount_ = s.hold;
  }
  if (level != level_) {
    stats_.levelMinutes.push_back((now - levelStart_) / 60);
    stats_.rssAtLevelEnd.push_back(ResidentKiB());
    if (int64_t heap = HeapInUseKiB(); heap >= 0) stats_.heapAtLevelEnd.push_back(heap);
    level_ = level;
    levelStart_ = now;
  }
  if (s.balance != balance_) {
    if (s.balance > balance_) stats_.coinsEarned += s.balance - balance_;
    else {
      stats_.coinsSpent += balance_ - s.balance;
      if (pendingPurchase_) stats_.purchases.push_back(*pendingPurchase_);
    }
    pendingPurchase_.reset();
    balance_ = s.balance;
  }
  if (now >= nextSample_) {
    stats_.coinsOverTime.emplace_back(now, s.balance);
    stats_.rssOverTime.push_back(ResidentKiB());
    if (int64_t heap = HeapInUseKiB(); heap >= 0) stats_.heapOverTime.push_back(heap);
    nextSample_ = now + kSampleSeconds;
  }
  if (trace_) {
    const int32_t stored = engine::Prefs::GetInt(CoinsManager::kCoinsKey, 0);
    if (level != tracedLevel_ || stored != tracedBalance_) {
      tracedLevel_ = level;
      tracedBalance_ = stored;
      std::fprintf(stdout, "harbor-run: stored CurrentLevel=%d CoinsCount=%d\n", level, stored);
      std::fflush(stdout);
    }
  }
  if (!s.ship) return;
  if (s.layout != countedLayout_.Get()) {
    // A new level's ship starts empty: what the last one still carried was neither delivered nor lost.
    if (countedLayout_) stats_.boxesLoaded -= static_cast<int>(holdCount_);
    countedLayout_ = s.layout;
    holdCount_ = s.hold;
  }
  if (s.onWave) lastWaveRide_ = now;
  const bool dry = s.fuelMax > 0 && s.fuel <= 0;
  if (dry && !lastDry_) ++stats_.dryTanks;
  lastDry_ = dry;
  if (s.fuelMax > 0 && !s.shopOpen) lowestFuelShare_ = std::min(lowestFuelShare_, s.fuel / s.fuelMax);

  if (s.shopOpen && !inPort_) {
    inPort_ = true;
    portSince_ = now;
    if (lowestFuelShare_ < 0.35f) tankWanted_ = true;
    lowestFuelShare_ = 1;
  } else if (!s.shopOpen && inPort_) {
    inPort_ = false;
  }
  if (s.hold > holdCount_) stats_.boxesLoaded += static_cast<int>(s.hold - holdCount_);
  if (s.hold < holdCount_) {
    // One loss is one bite or one wave, however many frames its boxes take to go.
    const bool sameLoss = now - lastLossAt_ < 1.0 && lossBoxes_;
    const int gone = static_cast<int>(holdCount_ - s.hold);
    if (s.atPort || inPort_) {
      if (s.hold == 0) ++stats_.deliveries;
    } else {
      if (dry) {
        lossBoxes_ = &stats_.boxesLostToDryTanks;  // the dry tank itself is counted above
      } else if (!sameLoss && (s.onWave || now - lastWaveRide_ < 0.5)) {
        ++stats_.waveLosses;
        lossBoxes_ = &stats_.boxesLostToWaves;
      } else if (!sameLoss) {
        ++stats_.sharkLosses;
        lossBoxes_ = &stats_.boxesLostToSharks;
      }
      *lossBoxes_ += gone;
      lastLossAt_ = now;
    }
  }
  if (s.hold != holdCount_) {
    holdCount_ = s.hold;
    holdStableSince_ = now;
  }
}

// ---- sailing -------------------------------------------------------------------------------------

namespace {

// What the careful policy keeps clear of: a cone widened by a margin, a wave with where it rolls.
struct Cone {
  engine::Vec2 at, forward, velocity;  // the cone moves with its shark
  float reach, halfAngle;
  float around;  // kept clear all round: a shark turns at its loop's corners faster than a ship gets away
};
struct Roller {
  engine::Vec2 at, velocity;
};

engine::Vec2 Turned(engine::Vec2 v, float radians) {
  return {v.x * std::cos(radians) - v.y * std::sin(radians), v.x * std::sin(radians) + v.y * std::cos(radians)};
}

// The first moment (s, within the look-ahead) at which sailing from `from` at `velocity` meets a cone
// or a wave; infinity when the way stays clear. A zero velocity is lying still.
double FirstConflict(engine::Vec2 from, engine::Vec2 velocity, const std::vector<Cone>& cones, const std::vector<Roller>& waves) {
  for (double t = 0.2; t <= kLookAhead + 1e-9; t += 0.2) {
    const engine::Vec2 p = from + velocity * static_cast<float>(t);
    for (const Cone& c : cones) {
      const engine::Vec2 d = p - (c.at + c.velocity * static_cast<float>(t));
      const float dist = glm::length(d);
      if (dist > c.reach) continue;
      if (dist < c.around) return t;
      const float angle = std::acos(std::clamp(glm::dot(d / dist, c.forward), -1.f, 1.f)) * 57.29578f;
      if (angle < c.halfAngle) return t;
    }
    for (const Roller& w : waves)
      if (glm::distance(p, w.at + w.velocity * static_cast<float>(t)) < kWaveClear) return t;
  }
  return INFINITY;
}

float NearestCone(engine::Vec2 p, const std::vector<Cone>& cones) {
  float nearest = INFINITY;
  for (const Cone& c : cones) nearest = std::min(nearest, glm::distance(p, c.at));
  return nearest;
}

}  // namespace

void Autopilot::Sail(const Sight& s, double now, int64_t frame, std::vector<InputEvent>& out) {
  const engine::NavWorld* nav = engine::Scene::Active().FindSystem<engine::NavWorld>();
  const engine::NavMesh* mesh = nav ? nav->Mesh() : nullptr;
  if ((!s.target && !s.passage) || !mesh) return Steer(std::nullopt, frame, out);

  auto dockOf = [](engine::Transform* t) {
    if (auto* port = t->gameObject().GetComponent<Port>()) return port->GetStoppingPlace()->Position();
    return t->Position();
  };
  // With the last ship the gate opens and the level ends beyond it: the passage beats any order.
  engine::Vec3 goal = s.passage ? s.passage->Position() : dockOf(s.target);
  if (s.passage) {
    // The passage lies past the north wall, off the sea's mesh: the way leads to the water in front
    // of the gate, and from there, lined up with the gap between its posts, straight through.
    const engine::Vec3 front = goal - engine::Vec3(0, 0, 20);
    const bool lined = std::abs(s.shipAt.x - goal.x) < 4 && s.shipAt.z > front.z - 4;
    if (lined) return Steer(glm::normalize(Flat(goal) - Flat(s.shipAt)), frame, out);
    goal = front;
  }

  const std::optional<engine::Vec2> want = AlongPath(s, goal, *mesh, now);
  if (!want) return Steer(std::nullopt, frame, out);
  if (const std::optional<engine::Vec2> push = Unstick(s, *want, now)) return Steer(push, frame, out);
  if (policy_ == AutopilotPolicy::Careless) return Steer(want, frame, out);
  Steer(ClearHeading(s, *want, *mesh, now), frame, out);
}

std::optional<engine::Vec2> Autopilot::AlongPath(const Sight& s, engine::Vec3 goal, const engine::NavMesh& mesh, double now) {
  if (now - pathAt_ >= kRepathEvery || glm::distance(goal, pathGoal_) > 0.5f) {
    engine::NavPath path = mesh.CalculatePath(s.shipAt, goal);
    auto reaches = [&](float length) { return length / kShipSpeed * kFuelReserve * s.fuelPerSecond <= s.fuel; };
    // Not enough fuel for the way there: a port on the way fills the tank first, the one the tank
    // reaches that leaves the shortest way on (not the port just left); none in reach, the nearest.
    if (s.fuelPerSecond > 0 && path.status != engine::NavPathStatus::Invalid && !reaches(path.Length())) {
      float bestOn = INFINITY, nearest = INFINITY;
      engine::NavPath nearestPath;
      for (Port* port : s.ports) {
        const engine::Vec3 dock = port->GetStoppingPlace()->Position();
        engine::NavPath there = mesh.CalculatePath(s.shipAt, dock);
        if (there.status != engine::NavPathStatus::Complete) continue;
        if (there.Length() < nearest) nearest = there.Length(), nearestPath = there;
        if (glm::distance(Flat(dock), Flat(s.shipAt)) < 12 || !reaches(there.Length())) continue;
        const engine::NavPath on = mesh.CalculatePath(dock, goal);
        if (on.status != engine::NavPathStatus::Invalid && on.Length() < bestOn) bestOn = on.Length(), path = there;
      }
      if (bestOn == INFINITY && nearest < INFINITY) path = nearestPath;
    }
    path_ = path.corners;
    pathAt_ = now;
    pathGoal_ = goal;
  }
  while (path_.size() > 1 && glm::distance(Flat(path_.front()), Flat(s.shipAt)) < kCornerReached) path_.erase(path_.begin());
  if (path_.empty()) return std::nullopt;
  const engine::Vec2 want = Flat(path_.front()) - Flat(s.shipAt);
  if (glm::length(want) < 0.05f) return std::nullopt;
  return glm::normalize(want);
}

std::optional<engine::Vec2> Autopilot::Unstick(const Sight& s, engine::Vec2 want, double now) {
  // Stuck against a shore the path does not know of (a rock's round edge): a short push sideways.
  if (glm::distance(Flat(s.shipAt), Flat(stuckFrom_)) > 1.5f || !stick_) {
    stuckFrom_ = s.shipAt;
    stuckSince_ = now;
  } else if (now - stuckSince_ > 2.5 && now > unstickUntil_) {
    unstickDir_ = Turned(want, (++unstickTurn_ % 2 ? 1.f : -1.f) * 1.6f);
    unstickUntil_ = now + 1.0;
    stuckSince_ = now;
  }
  if (now < unstickUntil_) return unstickDir_;
  return std::nullopt;
}

std::optional<engine::Vec2> Autopilot::ClearHeading(const Sight& s, engine::Vec2 want, const engine::NavMesh& mesh, double now) {
  // Careful: the heading nearest the path's whose next second and a half stays clear of every cone
  // and wave in sight and on the water; none clear, the ship stops and lets them pass.
  std::vector<Cone> cones;
  std::vector<Roller> waves;
  const float sightRange = 60;
  // Cones and waves come and go (pools, respawns): the lists are taken again every second, inactive
  // ones included, and looked at for what is on the water every frame.
  if (now >= hazardsAt_ || hazardsOf_.Get() != portsOf_.Get()) {
    hazardsAt_ = now + 1;
    hazardsOf_ = portsOf_;
    cones_.clear();
    waves_.clear();
    // One walk of the whole scene for both lists (each in the order FindAll gives): a walk was a
    // twentieth of the autopilot's frame.
    auto walk = [this](auto& self, const engine::GameObject& g) -> void {
      for (const auto& c : g.Components()) {
        if (FieldOfView* f = engine::ComponentCast<FieldOfView>(c.get())) cones_.emplace_back(f);
        if (Wave* w = engine::ComponentCast<Wave>(c.get())) waves_.emplace_back(w);
      }
      for (engine::Transform* child : g.transform().Children()) self(self, child->gameObject());
    };
    for (engine::GameObject* root : engine::Scene::Active().Roots()) walk(walk, *root);
  }
  for (const engine::Ref<FieldOfView>& ref : cones_) {
    FieldOfView* fov = ref.Get();
    if (!fov || !fov->Enabled() || !fov->gameObject().ActiveInHierarchy()) continue;
    const engine::Vec2 at = Flat(fov->transform().Position());
    if (glm::distance(at, Flat(s.shipAt)) > sightRange) continue;
    engine::Vec2 f = Flat(fov->transform().Forward());
    if (glm::length(f) < 1e-4f) continue;
    engine::Vec2 swims{0};
    if (Shark* shark = fov->shark.Get(); shark && shark->Patrolling()) {
      const engine::Vec2 heading = Flat(shark->transform().Forward());
      if (glm::length(heading) > 1e-4f) swims = glm::normalize(heading) * shark->moveSpeed;
    }
    cones.push_back(
        {at, glm::normalize(f), swims, fov->viewRadius + kConeMargin, fov->viewAngle + kConeMarginDeg, fov->viewRadius + 4});
  }
  for (const engine::Ref<Wave>& ref : waves_) {
    Wave* wave = ref.Get();
    if (!wave || !wave->gameObject().ActiveInHierarchy() || wave->Sinking()) continue;
    const engine::Vec2 at = Flat(wave->transform().Position());
    if (glm::distance(at, Flat(s.shipAt)) > sightRange) continue;
    engine::Vec2 f = Flat(wave->transform().Forward());
    if (glm::length(f) > 1e-4f) f = glm::normalize(f);
    waves.push_back({at, f * wave->speed});
  }
  if (cones.empty() && waves.empty()) return want;
  // The first clear heading from the path's outwards; none clear, the one that meets trouble last,
  // lying still among them (a ship that stops in a shark's way is bitten all the same).
  const engine::Vec2 from = Flat(s.shipAt);
  std::optional<engine::Vec2> best;
  double bestAt = FirstConflict(from, engine::Vec2(0), cones, waves);
  float bestAway = NearestCone(from, cones);
  for (int k = 0; k <= 8; ++k) {
    for (int sign : {1, -1}) {
      if ((k == 0 || k == 8) && sign < 0) continue;
      const engine::Vec2 dir = Turned(want, static_cast<float>(sign * k) * 0.3927f);  // steps of 22.5 degrees
      // Off the path the way must still be water.
      if (k > 0) {
        engine::Vec3 hit;
        const engine::Vec2 probe = from + dir * 6.f;
        if (!mesh.SamplePosition({probe.x, s.shipAt.y, probe.y}, 1.0f, &hit)) continue;
      }
      const double at = FirstConflict(from, dir * kShipSpeed, cones, waves);
      if (at == INFINITY) return dir;
      // Trouble either way as soon: away from the nearest cone.
      const float away = NearestCone(from + dir * kShipSpeed, cones);
      if (at > bestAt + 1e-9 || (at > bestAt - 1e-9 && away > bestAway)) bestAt = at, best = dir, bestAway = away;
    }
  }
  return best;
}

// ---- the stick and taps --------------------------------------------------------------------------

void Autopilot::Steer(std::optional<engine::Vec2> direction, int64_t frame, std::vector<InputEvent>& out) {
  if (!direction) {
    if (!stick_) return;
    stick_.reset();
    out.push_back({frame, InputEvent::Kind::StickRelease});
    return;
  }
  // A thumb does not follow every hundredth of a degree: a new direction only when it turned.
  if (stick_ && glm::dot(*stick_, *direction) > 0.9995f) return;
  stick_ = *direction;
  InputEvent e;
  e.frame = frame;
  e.kind = InputEvent::Kind::Stick;
  e.vector = *direction;
  out.push_back(e);
}

bool Autopilot::Tap(std::string_view path, double now, int64_t frame, std::vector<InputEvent>& out) {
  if (pendingUp_ || now < nextTapAt_) return false;
  engine::Vec2 at;
  std::string error;
  if (!ScreenPointOf(path, at, error)) return false;
  InputEvent down;
  down.frame = frame;
  down.kind = InputEvent::Kind::Pointer;
  down.vector = at;
  down.phase = engine::TouchPhase::Began;
  out.push_back(down);
  InputEvent up = down;
  up.phase = engine::TouchPhase::Ended;
  pendingUp_ = up;
  nextTapAt_ = now + kTapGap;
  return true;
}

// ---- the report ----------------------------------------------------------------------------------

nlohmann::json Autopilot::Report(double now) const {
  // Before the report's own text takes memory (about a megabyte for an hour's coin samples).
  const int64_t residentAtEnd = ResidentKiB();
  nlohmann::json purchases = nlohmann::json::array();
  for (const auto& p : stats_.purchases) purchases.push_back({{"time", p.time}, {"what", p.what}, {"price", p.price}});
  nlohmann::json coins = nlohmann::json::array();
  for (const auto& [t, c] : stats_.coinsOverTime) coins.push_back({t, c});
  return {{"policy", AutopilotPolicyName(policy_)},
          {"seconds", now},
          {"levelMinutes", stats_.levelMinutes},
          {"levelsEnded", stats_.levelMinutes.size()},
          {"deliveries", stats_.deliveries},
          {"coinsEarned", stats_.coinsEarned},
          {"coinsSpent", stats_.coinsSpent},
          {"startBalance", stats_.startBalance},
          {"endBalance", balance_},
          {"storedBalance", engine::Prefs::GetInt(CoinsManager::kCoinsKey, 0)},
          {"storedLevel", engine::Prefs::GetInt(LevelManager::kCurrentLevelKey, 0)},
          {"losses", {{"sharks", stats_.sharkLosses}, {"waves", stats_.waveLosses}, {"dryTanks", stats_.dryTanks}}},
          {"boxesLoaded", stats_.boxesLoaded},
          {"boxesLost",
           {{"sharks", stats_.boxesLostToSharks}, {"waves", stats_.boxesLostToWaves}, {"dryTanks", stats_.boxesLostToDryTanks}}},
          {"purchases", purchases},
          {"rssKiBAtLevelEnds", stats_.rssAtLevelEnd},
          {"rssKiBAtEnd", residentAtEnd},
          {"heapKiBAtLevelEnds", stats_.heapAtLevelEnd},
          {"coinsOverTime", coins},
          {"rssKiBOverTime", stats_.rssOverTime},
          {"heapKiBOverTime", stats_.heapOverTime}};
}
