#include "game/core/launcher_manager.h"

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/rx/observable.h"

ENGINE_REGISTER_COMPONENT(LauncherManager);

void LauncherManager::ResetAppLaunch() {
  inited = false;
  ++launchRun;
}

void LauncherManager::Visit(engine::FieldVisitor& v) {
  Singleton::Visit(v);
  v.Field("globalAwakes", globalAwakes);
  v.Field("awakes", awakes);
  v.Field("starts", starts);
}

template <class I>
void LauncherManager::Gather(const std::vector<engine::Ref<engine::Component>>& from, std::vector<Hook<I>>& into,
                             const char* list, const char* interfaceName) {
  into.clear();
  for (size_t i = 0; i < from.size(); ++i) {
    engine::Component* component = from[i].Get();
    I* hook = dynamic_cast<I*>(component);
    if (!hook) {
      // A configuration error: skip the entry rather than stop the start-up of everything after it.
      engine::Log::Error(
          fmt::format("LauncherManager: {}[{}] is {} and does not implement {}; it is skipped", list, i,
                      component ? "\"" + component->DisplayName() + "\" (" + component->TypeName() + ")" : "none", interfaceName),
          this);
      continue;
    }
    into.push_back({engine::Ref<engine::Component>(component), hook});
  }
}

void LauncherManager::AwakeSingletone() {
  Gather(globalAwakes, iGlobalAwakes, "globalAwakes", "ILauncherGlobalAwake");
  Gather(awakes, iAwakes, "awakes", "ILauncherAwake");
  Gather(starts, iStarts, "starts", "ILauncherStart");

  if (!inited)
    for (const auto& h : iGlobalAwakes)
      if (ILauncherGlobalAwake* hook = h.Get()) hook->AwakeGlobal();
  for (const auto& h : iAwakes)
    if (ILauncherAwake* hook = h.Get()) hook->AwakeLauncher();

  // The launch settles two frames later, whatever happens to this scene meanwhile: the timer is bound
  // to nothing. A reset in between (a new run in tests) makes it a no-op.
  const int run = launchRun;
  engine::rx::TimerFrames(2).Subscribe([run] {
    if (run == launchRun) inited = true;
  });
}

void LauncherManager::OnFirstFrame() {
  for (const auto& h : iStarts)
    if (ILauncherStart* hook = h.Get()) hook->StartLauncher();
}
