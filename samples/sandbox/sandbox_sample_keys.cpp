/*
 * Maps digit keys to scene names by position; the help text and the key check share the cap of
 * nine, so the label lists just what the keys can open.
 */
#include "samples/sandbox/sandbox_sample_keys.h"

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/serialize/scene_manager.h"
#include "engine/ui/text_label.h"

#include <fmt/format.h>

ENGINE_REGISTER_COMPONENT(SandboxSampleKeys);

void SandboxSampleKeys::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("samples", samples);
  v.Field("help", help);
}

std::string SandboxSampleKeys::HelpText() const {
  std::string text = "R reload   G count a key press\nSamples:";
  for (size_t i = 0; i < samples.size() && i < 9; ++i) text += fmt::format("\n{}  {}", i + 1, samples[i]);
  return text;
}

void SandboxSampleKeys::OnFirstFrame() {
  // The label is filled once, so later changes to the samples do not reach it.
  if (help) help->SetText(HelpText());
}

void SandboxSampleKeys::OnFrame() {
  // When several digits go down in one frame the lowest wins, since either outcome below returns.
  for (size_t i = 0; i < samples.size() && i < 9; ++i) {
    if (!engine::Input::KeyDown(std::to_string(i + 1))) continue;
    // Checking the name first turns a misspelt sample into a log error with no load attempted.
    if (engine::SceneManager::IndexOf(samples[i]) < 0) {
      engine::Log::Error(fmt::format("SandboxSampleKeys: no scene \"{}\" in the scene list", samples[i]), this);
      return;
    }
    engine::SceneManager::LoadScene(samples[i]);
    return;
  }
}
