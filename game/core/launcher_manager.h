// LauncherManager: runs the start-up hooks of chosen components in an order fixed in content, with a
// global stage that runs only on the first load of the application run. Optional: a scene may have
// none, or empty lists.
//
//   globalAwakes -> ILauncherGlobalAwake::AwakeGlobal   first load of the run only
//   awakes       -> ILauncherAwake::AwakeLauncher       every load, at the manager's set-up
//   starts       -> ILauncherStart::StartLauncher       before the manager's first frame
#pragma once

#include "engine/core/object.h"
#include "game/core/singleton.h"

#include <vector>

class ILauncherGlobalAwake {
 public:
  virtual ~ILauncherGlobalAwake() = default;
  virtual void AwakeGlobal() = 0;
};

class ILauncherAwake {
 public:
  virtual ~ILauncherAwake() = default;
  virtual void AwakeLauncher() = 0;
};

class ILauncherStart {
 public:
  virtual ~ILauncherStart() = default;
  virtual void StartLauncher() = 0;
};

class LauncherManager : public Singleton<LauncherManager> {
 public:
  std::vector<engine::Ref<engine::Component>> globalAwakes;  // each implements ILauncherGlobalAwake
  std::vector<engine::Ref<engine::Component>> awakes;        // each implements ILauncherAwake
  std::vector<engine::Ref<engine::Component>> starts;        // each implements ILauncherStart

  // True from the application's start until two frames after the first LauncherManager set itself
  // up; false from then on, across scene loads.
  static bool IsAppLaunching() { return !inited; }
  // A fresh application run, for tests: launching again, and a timer still pending is ignored.
  static void ResetAppLaunch();

  void Visit(engine::FieldVisitor& v) override;
  void AwakeSingletone() override;
  void OnFirstFrame() override;

 private:
  template <class I>
  struct Hook {
    engine::Ref<engine::Component> owner;
    I* hook = nullptr;
    I* Get() const { return owner.IsAlive() ? hook : nullptr; }
  };
  template <class I>
  void Gather(const std::vector<engine::Ref<engine::Component>>& from, std::vector<Hook<I>>& into, const char* list,
              const char* interfaceName);

  static inline bool inited = false;
  static inline int launchRun = 0;  // bumped by ResetAppLaunch so that an old timer cannot settle a new run

  std::vector<Hook<ILauncherGlobalAwake>> iGlobalAwakes;
  std::vector<Hook<ILauncherAwake>> iAwakes;
  std::vector<Hook<ILauncherStart>> iStarts;
};
