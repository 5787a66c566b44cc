#include "game/utilities/screen_resolution.h"

#include "engine/core/application.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/prefs.h"
#include "engine/render/screen.h"
#include "engine/rx/observable.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(ScreenResolution);

namespace {
ScreenResolution::SdkIntBridge& Bridge() {
  static ScreenResolution::SdkIntBridge bridge;
  return bridge;
}
}  // namespace

void ScreenResolution::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  if (!v.IsLoading()) {
    frameCount = measuredFrames;
    deltaTimeSum = measuredSeconds;
  }
  v.Field("frameCount", frameCount);
  v.Field("deltaTimeSum", deltaTimeSum);
}

void ScreenResolution::SetSdkIntBridge(SdkIntBridge bridge) { Bridge() = std::move(bridge); }

std::optional<int> ScreenResolution::getSDKInt() {
  if (!Bridge()) return std::nullopt;  // no Android runtime to ask
  return Bridge()();
}

void ScreenResolution::ResetProcessState() {
  checkTimer.Dispose();
  sampleTimer.Dispose();
  checkTimer = {};
  sampleTimer = {};
  isSetted = false;
  measurementStarted = false;
  measuredFrames = 0;
  measuredSeconds = 0;
}

void ScreenResolution::SetResolution(int width) {
  const int w = engine::Screen::Width(), h = engine::Screen::Height();
  if (h > width && w > 0) {
    const int newWidth = static_cast<int>(std::ceil(static_cast<float>(w) / static_cast<float>(h) * static_cast<float>(width)));
    engine::Screen::SetResolution(newWidth, width);
  }
  isSetted = true;
}

void ScreenResolution::OnFirstFrame() {
  if (isSetted) return;
  // Without an Android runtime the API-level query fails; like every failure of these steps it is
  // swallowed and ends them, so the resolution stays as it is.
  const std::optional<int> sdk = getSDKInt();
  if (!sdk) return;
  if (*sdk < kMinModernSdk || (engine::Prefs::IsOpen() && engine::Prefs::HasKey(kLowResKey))) {
    SetResolution(kLowResolutionHeight);
    return;
  }
  if (measurementStarted) return;
  // A headless run's frame time is set by --fps, not by the machine: there is nothing to measure.
  if (engine::Application::Headless()) return;

  // Bound to no object: the measurement outlives the scene that started it.
  measurementStarted = true;
  measuredFrames = 0;
  measuredSeconds = 0;
  sampleTimer = engine::rx::EveryFrame().Subscribe([] {
    ++measuredFrames;
    measuredSeconds += engine::Time::DeltaTime();
  });
  checkTimer = engine::rx::Timer(kCheckSeconds).Subscribe([] { Check(); });
}

void ScreenResolution::Check() {
  const float frameRate = measuredSeconds > 0 ? static_cast<float>(measuredFrames) / measuredSeconds : 0;
  if (measuredSeconds > 0 && frameRate < kMinFrameRate) {
    SetResolution(kLowResolutionHeight);
    if (engine::Prefs::IsOpen()) engine::Prefs::SetInt(kLowResKey, 1);
  }
  sampleTimer.Dispose();
  checkTimer.Dispose();
}
