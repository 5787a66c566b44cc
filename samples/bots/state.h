// State<T>: one state of a character's behaviour, bound to the node of the same name in the
// StateMachine on its object; T is the character's shared data component (a StateData).
//
// The machine's events become hooks: OnEnter when the node becomes current, OnUpdate every frame
// while it is, OnRareUpdate every skipFramesCount-th update (10 by default: the costly checks), and
// OnExit. A state moves the machine on with ChangeState("Name") or ChangeState<OtherState>(); a
// change the graph refuses while the state is being entered (the machine is still moving, or the
// graph has no such transition yet) waits and is tried again at the state's first update, in place
// of that update. A refusal after that is logged.
#pragma once

#include "engine/core/component.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/fsm/state_machine.h"
#include "game/core/type_names.h"

#include <string>

template <class T>
class State : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override {
    Component::Visit(v);
    v.Field("skipFramesCount", skipFramesCount);
  }

  void OnCreate() override {
    stateName = DemangledTypeName(typeid(*this));
    data = GetComponent<T>();
    stateMachine = GetComponent<engine::StateMachine>();
    engine::StateMachine::State* node = stateMachine ? stateMachine->FindState(stateName) : nullptr;
    if (!node) {
      engine::Log::Error("State " + stateName + " not found in state machine", this);
      return;
    }
    node->entered.Add({this, &State::Entered});
    node->updated.Add({this, &State::Updated});
    node->exited.Add({this, &State::Exited});
    bound_ = node;
    AwakeState();
  }
  void OnDestroy() override {
    // The machine may outlive this component (a state removed at run time): leave no dangling hook.
    if (bound_ && stateMachine) {
      bound_->entered.Remove({this, &State::Entered});
      bound_->updated.Remove({this, &State::Updated});
      bound_->exited.Remove({this, &State::Exited});
    }
  }

  void SetRareUpdateSkipFrames(int count) { skipFramesCount = count; }
  bool IsCurrent() const { return stateMachine && stateMachine->CurrentStateName() == stateName; }
  void ChangeState(const std::string& toStateName) {
    if (stateMachine && stateMachine->TryChangeState(toStateName)) return;
    if (!isEntered) {
      stateNameToChange = toStateName;
      isChangedOnEnter = true;
      return;
    }
    engine::Log::Error("Transition from " + stateName + " to " + toStateName + " not found", this);
  }
  template <class N>
  void ChangeState() {
    ChangeState(TypeNameOf<N>());
  }
  template <class N>
  bool IsFrom() const {
    return data && data->PrevState == TypeNameOf<N>();
  }

  const std::string& StateName() const { return stateName; }
  bool Bound() const { return bound_ != nullptr; }
  bool IsEntered() const { return isEntered; }
  bool IsChangedOnEnter() const { return isChangedOnEnter; }

 protected:
  virtual void AwakeState() {}
  virtual void OnEnter() {}
  virtual void OnUpdate() {}
  virtual void OnRareUpdate() {}
  virtual void OnExit() {}

  std::string stateName;
  engine::Ref<T> data;
  engine::Ref<engine::StateMachine> stateMachine;
  int skipFramesCount = 10;
  int skipFramesTimer = 0;
  bool isEntered = false;
  bool isChangedOnEnter = false;
  std::string stateNameToChange;

 private:
  void Entered() {
    if (data) data->CurrentState = stateName;
    isEntered = false;
    isChangedOnEnter = false;
    OnEnter();
    skipFramesTimer = skipFramesCount;
  }
  void Updated() {
    isEntered = true;
    if (isChangedOnEnter) {
      ChangeState(stateNameToChange);
      return;
    }
    OnUpdate();
    if (--skipFramesTimer <= 0) {
      OnRareUpdate();
      skipFramesTimer = skipFramesCount;
    }
  }
  void Exited() {
    if (data) data->PrevState = stateName;
    OnExit();
  }

  engine::StateMachine::State* bound_ = nullptr;
};
