/*
 * Runs a graph of named states, keeping the current one as an index into states_, with -1 until a
 * state is entered. Start enters the first state, OnFrame then fires the current state's updated
 * event, and TryChangeState follows a listed transition. Start and TryChangeState raise changing_
 * around the handlers they call, and that flag is what refuses a nested change. Transitions hold
 * names that are looked up on use, so states and transitions can be added in either order.
 */
#include "engine/fsm/state_machine.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

#include <fmt/format.h>

namespace engine {

ENGINE_REGISTER_COMPONENT(StateMachine);

namespace {
// CurrentStateName returns a reference, so its empty answer needs an object that outlives the
// call.
const std::string kNone;
}

void StateMachine::State::Visit(FieldVisitor& v) { v.Field("name", name); }

void StateMachine::Transition::Visit(FieldVisitor& v) {
  v.Field("from", from);
  v.Field("to", to);
}

void StateMachine::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("initialState", initialState_);
  v.Field("states", states_);
  v.Field("transitions", transitions_);
}

// The returned reference holds only until the next AddState, which may move the vector's elements.
StateMachine::State& StateMachine::AddState(std::string name) {
  states_.push_back({});
  states_.back().name = std::move(name);
  return states_.back();
}

void StateMachine::AddTransition(std::string from, std::string to) { transitions_.push_back({std::move(from), std::move(to)}); }

int StateMachine::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::vector<StateMachine::Problem> StateMachine::Problems() const {
  std::vector<Problem> out;
  for (size_t i = 0; i < states_.size(); ++i) {
    // IndexOf gives the first match, so only the later of two equal names is reported: with A, B,
    // A, index 2 finds 0 and differs.
    if (states_[i].name.empty()) out.push_back({fmt::format("states[{}].name", i), "a state needs a name"});
    else if (IndexOf(states_[i].name) != static_cast<int>(i))
      out.push_back({fmt::format("states[{}].name", i), fmt::format("state \"{}\" is named twice", states_[i].name)});
  }
  if (!initialState_.empty() && IndexOf(initialState_) < 0)
    out.push_back({"initialState", fmt::format("no state \"{}\" in the graph", initialState_)});
  for (size_t i = 0; i < transitions_.size(); ++i) {
    if (IndexOf(transitions_[i].from) < 0)
      out.push_back({fmt::format("transitions[{}].from", i), fmt::format("no state \"{}\" in the graph", transitions_[i].from)});
    if (IndexOf(transitions_[i].to) < 0)
      out.push_back({fmt::format("transitions[{}].to", i), fmt::format("no state \"{}\" in the graph", transitions_[i].to)});
  }
  return out;
}

void StateMachine::OnCreate() {
  // Content checks stop a scene file with these before it loads; a graph built or copied at run
  // time still says what is wrong with it.
  for (const Problem& p : Problems())
    Log::Error(fmt::format("StateMachine on {}: {}: {}", gameObject().Name(), p.field, p.what), this);
}

bool StateMachine::Start() {
  if (current_ >= 0) return true;
  // An empty initialState_ means index 0, or -1 when there are no states.
  int first = initialState_.empty() ? (states_.empty() ? -1 : 0) : IndexOf(initialState_);
  if (first < 0) return false;
  current_ = first;
  changing_ = true;
  states_[current_].entered.Invoke();
  changing_ = false;
  return true;
}

void StateMachine::OnFirstFrame() { Start(); }

void StateMachine::OnFrame() {
  // changing_ is false here, so an updated handler may change state; the new state's own updated
  // waits for the next OnFrame.
  if (current_ >= 0) states_[current_].updated.Invoke();
}

const std::string& StateMachine::CurrentStateName() const { return current_ >= 0 ? states_[current_].name : kNone; }

StateMachine::State* StateMachine::FindState(std::string_view name) {
  int i = IndexOf(name);
  return i < 0 ? nullptr : &states_[i];
}

bool StateMachine::HasTransition(std::string_view from, std::string_view to) const {
  for (const Transition& t : transitions_)
    if (t.from == from && t.to == to) return true;
  return false;
}

bool StateMachine::TryChangeState(std::string_view to) {
  if (changing_ || current_ < 0) return false;
  int next = IndexOf(to);
  // A state may move to itself only if that transition is listed; exited and entered then both
  // fire.
  if (next < 0 || !HasTransition(states_[current_].name, to)) return false;
  changing_ = true;
  // Handlers of exited still see the old state as current, those of entered the new one.
  states_[current_].exited.Invoke();
  current_ = next;
  states_[current_].entered.Invoke();
  changing_ = false;
  return true;
}

}  // namespace engine
