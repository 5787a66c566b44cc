// SandboxSampleKeys: the sandbox's way into the sample scenes: the keys 1 to 9 open the samples in
// `samples` order, and the help label lists them with the sandbox's own keys.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <string>
#include <vector>

namespace engine {
class TextLabel;
}

class SandboxSampleKeys : public engine::Component {
 public:
  std::vector<std::string> samples;  // scene names (file stems), at most nine
  engine::Ref<engine::TextLabel> help;

  void Visit(engine::FieldVisitor& v) override;  // samples, help
  void OnFirstFrame() override;
  void OnFrame() override;
  // The help text: the sandbox's keys, then one line per sample with its key.
  std::string HelpText() const;
};
