// StateMachine: a graph of named states joined by one-way transitions, with one current state. A
// behaviour hangs its code on the graph by subscribing to a state's events: entered when the state
// becomes current, updated once a frame (OnFrame) while it is current, exited when it stops being so.
//
// In a scene file:
//   {"type": "StateMachine", "initialState": "IdleState",
//    "states": [{"name": "IdleState"}, {"name": "SelectState"}],
//    "transitions": [{"from": "IdleState", "to": "SelectState"}]}
// The initial state (the first state when "initialState" is empty) is entered before the machine's
// first frame, so every component of the object has subscribed by then. A transition or initial
// state naming a state the graph lacks is a content error (see Problems(); --check-content and the
// scene's start list it with the file, the object and the field).
//
// A change asked for while the machine is already moving (from an entered or exited handler) is
// refused: the handler's owner retries later. That keeps a ring of states that each move on as they
// are entered from recursing without end inside one frame.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class StateMachine : public Component {
 public:
  struct State {
    std::string name;
    Action<> entered, updated, exited;
    void Visit(FieldVisitor& v);  // name
  };
  struct Transition {
    std::string from, to;
    void Visit(FieldVisitor& v);  // from, to
  };
  // A field that names a missing state: "transitions[2].to", and what is wrong with it.
  struct Problem {
    std::string field, what;
  };

  void Visit(FieldVisitor& v) override;  // initialState, states, transitions
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  // Building the graph from code (tests, tools); names must be unique.
  State& AddState(std::string name);
  void AddTransition(std::string from, std::string to);
  void SetInitialState(std::string name) { initialState_ = std::move(name); }

  // "" before the machine has entered its first state.
  const std::string& CurrentStateName() const;
  State* FindState(std::string_view name);
  bool HasTransition(std::string_view from, std::string_view to) const;
  // Makes `to` current when the graph has a transition to it from the current state and no change
  // is under way (exited of the old, then entered of the new state); false otherwise.
  bool TryChangeState(std::string_view to);
  // Enters the initial state now if none is current yet (tests; the machine does it before its
  // first frame anyway). False when there is no initial state to enter.
  bool Start();

  std::vector<Problem> Problems() const;

 private:
  int IndexOf(std::string_view name) const;

  std::string initialState_;
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  int current_ = -1;
  bool changing_ = false;
};

}  // namespace engine
