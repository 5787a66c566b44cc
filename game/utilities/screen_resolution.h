// ScreenResolution: lowers the rendering resolution on slow phones. Before its first frame it switches
// to a rendering height of 1280 at once on Android older than API level 28 or when an earlier run
// stored "LowRes"; otherwise it measures the frame rate over the first three seconds of the process
// and, below 40 frames per second, switches and stores "LowRes" = 1 so that later starts switch at
// once. The decision is made at most once per process; later scenes' governors find it made. The
// measurement belongs to the process too: a scene loaded while it runs (the governor that started it
// destroyed with its scene) does not end it, and the check still comes three seconds after its start.
//
// The API level comes from the platform bridge. Off Android the bridge has no answer, and like any
// failure of the start-up steps that ends them: the resolution stays as it is.
#pragma once

#include "engine/core/component.h"
#include "engine/rx/disposable.h"

#include <functional>
#include <optional>

class ScreenResolution : public engine::Component {
 public:
  static constexpr int kLowResolutionHeight = 1280;  // pixels
  static constexpr int kMinModernSdk = 28;           // API levels below it switch at once
  static constexpr float kMinFrameRate = 40;         // frames per second
  static constexpr double kCheckSeconds = 3;         // length of the measurement
  static constexpr const char* kLowResKey = "LowRes";

  void Visit(engine::FieldVisitor& v) override;  // frameCount, deltaTimeSum: the process's measurement
  void OnFirstFrame() override;

  // Sets the rendering height to `width` and the width to follow the current aspect ratio, rounded
  // up (1080 x 2340 with 1280 gives 591 x 1280). A screen already no taller is left as it is: the
  // governor never draws more pixels than before. Marks the decision as made either way.
  static void SetResolution(int width);
  // The Android API level ("SDK_INT" of android.os.Build$VERSION) through the platform bridge;
  // empty when the bridge fails, as it does on every other platform.
  static std::optional<int> getSDKInt();

  // Replaces the platform bridge (tests; Android glue). An empty function restores the default,
  // which has no answer.
  using SdkIntBridge = std::function<std::optional<int>()>;
  static void SetSdkIntBridge(SdkIntBridge bridge);

  static bool IsSetted() { return isSetted; }                      // the lower resolution was applied
  static bool MeasurementStarted() { return measurementStarted; }  // a measurement began in this process
  // Forgets this process's decision and any pending measurement (tests only).
  static void ResetProcessState();

  // The process's measurement: frames counted since sampling began, and their seconds.
  static int FrameCount() { return measuredFrames; }
  static float DeltaTimeSum() { return measuredSeconds; }

 private:
  static void Check();

  static inline bool isSetted = false;
  static inline int measuredFrames = 0;
  static inline float measuredSeconds = 0;
  int frameCount = 0;  // copies of the process's measurement, for dumps and the inspector
  float deltaTimeSum = 0;
  static inline engine::Disposable checkTimer;   // the pending check
  static inline engine::Disposable sampleTimer;  // the per-frame sampling
  // Set with checkTimer and never cleared: a disposed handle cannot tell that a measurement ran.
  static inline bool measurementStarted = false;
};
