// Autopilot: plays the Game scene through the player's own inputs. Each frame it looks at the scene
// the way a player's eyes would (which menu is open, the port the compass points at, the fuel gauge,
// the prices on the shop's buttons and the balance, the sharks' cones and the waves on the water),
// plans a way round the islands with a navigation query, and answers with input events: a stick
// direction, or a tap on a real button (start, a shop purchase, leave port). It never calls into the
// game; the events go through the same input path as a scenario's or a person's.
//
// Policies: "careful" steers round the cones and the waves it can see and waits for them to pass;
// "careless" sails straight along the path whatever is on the water (for the balance report: what a
// level costs a player who ignores its hazards). Both buy by the same rule: the hold while it is
// affordable and cheap next to the next ship, then the tank when a leg ran the gauge low, then the
// next ship.
//
// It also keeps the run's own count (deliveries, coins earned and spent, losses by cause, purchases,
// minutes per level) for the balance report and the soak.
#pragma once

#include "app/input_event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FieldOfView;
namespace engine {
class NavMesh;
}
class Port;
class Wave;

enum class AutopilotPolicy { Careful, Careless };

// "careful" / "careless"; nullopt for anything else.
std::optional<AutopilotPolicy> ParseAutopilotPolicy(std::string_view name);
const char* AutopilotPolicyName(AutopilotPolicy policy);

struct AutopilotStats {
  struct Purchase {
    double time = 0;   // s of game time
    std::string what;  // "hold", "tank", "ship"
    int32_t price = 0;
  };
  std::vector<double> levelMinutes;  // minutes of game time of each level ended
  // KiB resident when each level ended, read on the next level's first frame, its load done: the
  // same moment of every level, so a rise from one to the next is memory the game kept.
  std::vector<int64_t> rssAtLevelEnd;
  // KiB the allocator has handed out and not had back, at the same moments (empty where the C library
  // cannot say): resident memory growing while this stays flat is the allocator keeping freed pages,
  // not a leak.
  std::vector<int64_t> heapAtLevelEnd;
  int deliveries = 0;
  int64_t coinsEarned = 0, coinsSpent = 0;
  int sharkLosses = 0, waveLosses = 0, dryTanks = 0;
  // Boxes that came aboard, and those that went overboard by cause (a bite, a wave's ride, a dry tank):
  // the share lost is what a level's hazards cost this way of playing.
  int boxesLoaded = 0;
  int boxesLostToSharks = 0, boxesLostToWaves = 0, boxesLostToDryTanks = 0;
  std::vector<Purchase> purchases;
  std::vector<std::pair<double, int32_t>> coinsOverTime;  // (s, balance), every kSampleSeconds
  // KiB resident at the same moments: mid-level, with whatever the level has freed and not yet
  // handed back, so its peaks level by level show growth that the floors between levels miss.
  std::vector<int64_t> rssOverTime;
  std::vector<int64_t> heapOverTime;  // and the live heap (empty where the C library cannot say)
  int32_t startBalance = 0;
};

class Autopilot {
 public:
  static constexpr double kSampleSeconds = 5;

  // `trace`: a line on stdout, flushed, for every stored level and balance it sees (a kill test reads
  // them as what the game has stored).
  Autopilot(AutopilotPolicy policy, int levelsToPlay, bool trace = false);

  // Looks at the scene before the frame's input turns over and appends this frame's events.
  void Think(double now, int64_t frame, std::vector<InputEvent>& out);
  // The level ends asked for have happened.
  bool Finished() const { return levelsToPlay_ > 0 && static_cast<int>(stats_.levelMinutes.size()) >= levelsToPlay_; }
  const AutopilotStats& Stats() const { return stats_; }
  // The run's own count as JSON (the --autoplay-report file).
  nlohmann::json Report(double now) const;

 private:
  struct Sight;  // what the autopilot sees this frame (autopilot.cpp)

  void Track(const Sight& s, double now);
  void Sail(const Sight& s, double now, int64_t frame, std::vector<InputEvent>& out);
  // Sailing's steps: the heading along the way to `goal` (round the islands, by a port when the tank
  // is short); a push sideways when the ship has not moved for a while; for the careful policy, the
  // heading nearest `want` that keeps clear of the cones and waves in sight (none: stop and let them pass).
  std::optional<engine::Vec2> AlongPath(const Sight& s, engine::Vec3 goal, const engine::NavMesh& mesh, double now);
  std::optional<engine::Vec2> Unstick(const Sight& s, engine::Vec2 want, double now);
  std::optional<engine::Vec2> ClearHeading(const Sight& s, engine::Vec2 want, const engine::NavMesh& mesh, double now);
  bool Tap(std::string_view path, double now, int64_t frame, std::vector<InputEvent>& out);
  void Steer(std::optional<engine::Vec2> direction, int64_t frame, std::vector<InputEvent>& out);

  AutopilotPolicy policy_;
  int levelsToPlay_;
  bool trace_ = false;
  int32_t tracedLevel_ = -1, tracedBalance_ = -1;
  AutopilotStats stats_;

  // Taps: down in one frame, up in the next, and a pause before the next one.
  std::optional<InputEvent> pendingUp_;
  double nextTapAt_ = 0;
  // The stick as last given (nullopt: let go).
  std::optional<engine::Vec2> stick_;

  // Level and balance tracking.
  bool started_ = false;
  int32_t level_ = 0;
  double levelStart_ = 0;
  int32_t balance_ = 0;
  double nextSample_ = 0;
  // What a purchase tap was for, until the balance shows it went through.
  std::optional<AutopilotStats::Purchase> pendingPurchase_;

  // Port visits.
  bool inPort_ = false;
  double portSince_ = 0;
  size_t holdCount_ = 0;
  double holdStableSince_ = 0;
  float lowestFuelShare_ = 1;  // on the last leg
  bool tankWanted_ = false;
  bool lastDry_ = false;
  double lastWaveRide_ = -100;
  double lastLossAt_ = -100;
  engine::Ref<engine::GameObject> countedLayout_;  // the level layout whose hold is being counted
  int* lossBoxes_ = nullptr;                       // the box count of the loss under way (its boxes may take frames to go)

  // What it has seen of the level (kept between frames: finding it again walks the scene).
  engine::Ref<engine::GameObject> portsOf_, hazardsOf_;
  std::vector<engine::Ref<Port>> ports_;
  std::vector<engine::Ref<FieldOfView>> cones_;
  std::vector<engine::Ref<Wave>> waves_;
  double hazardsAt_ = -1;

  // Path following.
  std::vector<engine::Vec3> path_;
  double pathAt_ = -100;
  engine::Vec3 pathGoal_{0};
  engine::Vec3 stuckFrom_{0};
  double stuckSince_ = 0;
  double unstickUntil_ = -1;
  engine::Vec2 unstickDir_{0};
  uint32_t unstickTurn_ = 0;
};
