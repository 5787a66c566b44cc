// LocalizeText: on a rich text label whose text (set in content) is a key or holds "[key]" groups.
// Before its first frame it remembers that text and shows it localized; it redraws text and font
// every time the language manager's CurrentLanguage is written.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text_label.h"

#include <string>

class LanguageManager;

class LocalizeText : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> text;  // the label on this object (taken before the first frame)
  std::string originalText;             // the label's text as written, keys and all

  void Visit(engine::FieldVisitor& v) override;  // text, originalText
  void OnFirstFrame() override;
  void OnDestroy() override;

  // Shows originalText localized in the current language, with its font.
  void UpdateText();

 private:
  engine::Ref<LanguageManager> subscribedTo_;
};
