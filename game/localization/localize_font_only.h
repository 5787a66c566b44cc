// LocalizeFontOnly: on a rich text label whose text is not translated (numbers, names): it only
// follows the current language's font, before its first frame and on every language change.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text_label.h"

class LanguageManager;

class LocalizeFontOnly : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> text;  // the label on this object (taken before the first frame)

  void Visit(engine::FieldVisitor& v) override;  // text
  void OnFirstFrame() override;
  void OnDestroy() override;

  // Gives the label the current language's font (a language without a font leaves it alone).
  void UpdateFont();

 private:
  engine::Ref<LanguageManager> subscribedTo_;
};
