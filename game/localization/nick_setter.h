// NickSetter: a name tag's label showing a flag sprite directly followed by a nickname. Before its
// first frame it draws a flag and pulls a nickname from the NickManager.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text_label.h"

#include <string>

class NickSetter : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> nickText;  // the tag's label (set in content; else the one on this object)

  void Visit(engine::FieldVisitor& v) override;  // nickText, nick, flag
  void OnFirstFrame() override;

  const std::string& Nick() const { return nick; }
  void SetNick(std::string value);  // stores it and redraws flag + nickname
  const std::string& Flag() const { return flag; }
  void SetFlag(std::string value);  // stores it and redraws flag + nickname

 private:
  void Redraw();

  std::string nick;
  std::string flag;  // "<sprite=N>"
};
