/*
 * Plays a controller's state machine on a node. Each Update calls Advance, which splits the
 * frame's time at the transitions that fire in it: it finds the next one, fires the clip events up
 * to that point, enters the new state and goes on with the time left. Sample then writes the pose
 * once, for the state reached last. Event operations may call back into the animator, so entering
 * a state raises entries_, and a changed count tells the running Advance to stop. Parameter values
 * sit in values_ at the indices of the controller's parameters, and Reset must fill them before
 * they can be used.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace {

const AnimationEvent* g_currentEvent = nullptr;
// currentStateName returns a reference, so the answer for no state needs a string that outlives
// the call.
const std::string kNoState;

// More hops in one advance than this means transitions chase each other without time passing.
constexpr int kMaxHops = 16;

// Walks one name per step: "Arm/Hand" finds Arm under root, then Hand under Arm. An empty path
// gives root itself, and a name that isn't found ends the walk with null.
Node* FindPath(Node& root, std::string_view path) {
    Node* n = &root;
    while (n && !path.empty()) {
        size_t slash = path.find('/');
        n = n->Find(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return n;
}

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {
    ReserveBound();
    Reset();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // These are addresses of the old controller's tracks and say nothing about the new one's.
    warned_.clear();
    // Makes the next Sample look its properties up again, even if a new clip has the old one's
    // address.
    boundClip_ = nullptr;
    ReserveBound();
    Reset();
}

// Room for the tracks of the controller's longest clip, so that binding the properties of a
// state's clip as it first plays takes no allocation in the middle of a run.
void Animator::ReserveBound() {
    if (!controller_) return;
    size_t most = 0;
    for (const AnimatorState& state : controller_->states)
        if (state.clip) most = std::max(most, state.clip->tracks.size());
    bound_.reserve(most);
}

void Animator::Reset() {
    values_.clear();
    state_ = -1;
    time_ = 0;
    fresh_ = true;
    resetOnEnable_ = false;
    if (!controller_) return;
    // Only bools take their default; a trigger starts unset whatever its defaultValue says.
    for (auto& p : controller_->parameters)
        values_.push_back(p.type == AnimatorParameterType::Bool && p.defaultValue);
    int start =
        controller_->defaultState.empty() ? 0 : controller_->StateIndex(controller_->defaultState);
    if (start < 0)
        Log::Error("animator controller '{}' has no default state '{}'", controller_->name,
                   controller_->defaultState);
    // The upper bound covers a controller without states, where start is 0; state_ then stays -1
    // and Advance does nothing.
    if (start >= 0 && start < static_cast<int>(controller_->states.size())) Enter(start, 0);
}

void Animator::Awake() {
    ReserveBound();  // a copy of a template starts without the room
    Reset();
}

void Animator::OnEnable() {
    if (resetOnEnable_) Reset();
}

void Animator::OnDisable() {
    // Switching the animator off pauses it; taking its node out of the scene rewinds it.
    if (!node().activeInHierarchy()) resetOnEnable_ = true;
}

void Animator::Update() {
    Advance(world().deltaTime() * speed);
}

// ---------------------------------------------------------------- parameters

int Animator::Parameter(std::string_view name, AnimatorParameterType type, const char* what) const {
    int i = controller_ ? controller_->ParameterIndex(name) : -1;
    if (i < 0) {
        Log::Error("animator on node '{}' has no parameter '{}' ({})", node().name, name, what);
        return -1;
    }
    if (controller_->parameters[static_cast<size_t>(i)].type != type) {
        Log::Error("animator parameter '{}' on node '{}' is not a {}", name, node().name,
                   type == AnimatorParameterType::Bool ? "bool" : "trigger");
        return -1;
    }
    // Callers index values_ with the result unchecked, so a parameter that Reset has made no value
    // for counts as missing.
    return i < static_cast<int>(values_.size()) ? i : -1;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = Parameter(name, AnimatorParameterType::Bool, "SetBool");
    if (i < 0) return;
    const bool changed = values_[static_cast<size_t>(i)] != value;
    values_[static_cast<size_t>(i)] = value;
    // Setting the same value again isn't reported, so code may call this every frame without
    // flooding the observer.
    if (changed)
        if (Observer* o = world().observer())
            o->Report("anim.bool", &node(), {{"name", std::string(name)}, {"value", value}});
}

bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)];
}

// The trigger stays set until a transition that tests it is taken, ResetTrigger clears it or the
// animator is reset, so it can wait several frames for an exit time.
void Animator::SetTrigger(std::string_view name) {
    int i = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger");
    if (i < 0) return;
    values_[static_cast<size_t>(i)] = true;
    if (Observer* o = world().observer())
        o->Report("anim.trigger", &node(), {{"name", std::string(name)}});
}

void Animator::ResetTrigger(std::string_view name) {
    int i = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) values_[static_cast<size_t>(i)] = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    int i = Parameter(name, AnimatorParameterType::Trigger, "IsTriggerSet");
    return i >= 0 && values_[static_cast<size_t>(i)];
}

bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name);
}

// ---------------------------------------------------------------- states

const AnimatorState* Animator::state() const {
    return controller_ && state_ >= 0 ? &controller_->states[static_cast<size_t>(state_)] : nullptr;
}

const std::string& Animator::currentStateName() const {
    const AnimatorState* s = state();
    return s ? s->name : kNoState;
}

// A state without a clip counts as 1 s long, which gives its exit times a meaning.
float Animator::StateLength() const {
    const AnimatorState* s = state();
    return s && s->clip ? s->clip->length : 1.f;
}

float Animator::normalizedTime() const {
    float length = StateLength();
    return length > 0 ? time_ / length : 0.f;
}

// Restarting the current state also counts as an entry; comparing state_ alone would miss it. Only
// a start at time 0 is fresh, so after a jump into the middle of a clip an event at exactly that
// time doesn't fire.
void Animator::Enter(int stateIndex, float time) {
    state_ = stateIndex;
    time_ = std::max(0.f, time);
    fresh_ = time_ == 0;
    ++entries_;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    int i = controller_ ? controller_->StateIndex(stateName) : -1;
    if (i < 0) {
        Log::Error("animator on node '{}' has no state '{}'", node().name, stateName);
        return;
    }
    const AnimatorState& s = controller_->states[static_cast<size_t>(i)];
    // Converts to seconds: 0.5 in a 2 s clip starts at 1 s. The pose isn't written here but by the
    // next Sample.
    Enter(i, normalizedTime * (s.clip ? s.clip->length : 1.f));
}

// ---------------------------------------------------------------- transitions

bool Animator::Holds(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        int i = controller_->ParameterIndex(c.parameter);
        // An unknown parameter fails the transition in both modes, so IfNot on a misspelt name
        // doesn't hold either.
        if (i < 0 || i >= static_cast<int>(values_.size())) return false;
        bool value = values_[static_cast<size_t>(i)];
        if (value != (c.mode == AnimatorCondition::Mode::If)) return false;
    }
    return true;
}

// Picks the transition that fires earliest between the state times from and to. On a tie the one
// considered first wins: those from any state, then those of the current state, in list order.
Animator::Hop Animator::NextTransition(float from, float to) const {
    Hop best;
    const AnimatorState* current = state();
    auto consider = [&](const AnimatorTransition& t) {
        // A transition with neither conditions nor exit time would fire forever.
        if (t.conditions.empty() && !t.exitTime) return;
        if (!Holds(t)) return;
        float at = from;
        if (t.exitTime) {
            // Exit time 0.5 of a 2 s clip is 1 s. If the state is already at 1.4 s when the
            // conditions come true, the transition fires at 1.4 rather than waiting for the next
            // loop.
            float point = *t.exitTime * StateLength();
            if (point > to) return;
            at = std::max(from, point);
        }
        if (!best.transition || at < best.at) best = {&t, at};
    };
    for (const AnimatorTransition& t : controller_->transitions)
        if (t.from == kAnyState && (t.canTransitionToSelf || t.to != current->name)) consider(t);
    for (const AnimatorTransition& t : controller_->transitions)
        if (t.from == current->name) consider(t);
    return best;
}

void Animator::Take(const AnimatorTransition& t) {
    // Uses up the triggers among the conditions, so that one SetTrigger causes one transition;
    // bools keep their value.
    for (const AnimatorCondition& c : t.conditions) {
        int i = controller_->ParameterIndex(c.parameter);
        if (i >= 0 &&
            controller_->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger)
            values_[static_cast<size_t>(i)] = false;
    }
    int target = controller_->StateIndex(t.to);
    if (target < 0) {
        Log::Error("animator controller '{}' has a transition to an unknown state '{}'",
                   controller_->name, t.to);
        // No state is entered, so entries_ stays as it was and Advance leaves its loop.
        return;
    }
    Enter(target, 0);
}

// ---------------------------------------------------------------- playing

void Animator::Advance(float seconds) {
    if (!controller_ || !state()) return;
    float left = std::max(0.f, seconds);
    for (int hop = 0; hop < kMaxHops; ++hop) {
        float rate = std::max(0.f, state()->speed);
        // left counts the animator's seconds, while time_ runs at the state's speed. At speed 2
        // with 0.5 s left, a state at 0.4 s aims for 1.4 s.
        float target = time_ + left * rate;
        Hop next = NextTransition(time_, target);
        float stop = next.transition ? next.at : target;
        uint64_t entry = entries_;
        // A transition that fires before any time passed leaves without playing the state.
        if ((stop > time_ || !next.transition) && !FireEvents(time_, stop)) return;
        // Turns the state time played back into seconds. If that state leaves at 1.0 s, 0.6 of
        // state time cost 0.3 s, and the next state gets the other 0.2 s.
        if (rate > 0) left = std::max(0.f, left - (stop - time_) / rate);
        time_ = stop;
        if (!next.transition) break;
        Take(*next.transition);
        if (entries_ == entry) break;  // the transition led nowhere
    }
    Sample();
}

bool Animator::FireEvents(float from, float to) {
    const AnimatorState* s = state();
    // The interval excludes its start, as the previous call already covered that moment. Just
    // after an entry at time 0 nothing has, so events at 0 are let in once.
    bool inclusive = fresh_;
    fresh_ = false;
    if (!s->clip || s->clip->events.empty() || to < from) return true;
    const AnimationClip& clip = *s->clip;
    float length = clip.length;

    // Every pass over an event's time inside the interval, in time order.
    using Due = DueEvent;
    // The buffer is borrowed for the call and given back, so that an event that advances this
    // animator again gets an empty one of its own.
    std::vector<Due> due = std::move(due_);
    due.clear();
    // Runs on every way out of the function. A nested call may have left a buffer of its own in
    // due_, and the larger of the two is kept.
    struct GiveBack {
        std::vector<Due>& from;
        std::vector<Due>& to;
        ~GiveBack() {
            if (from.capacity() > to.capacity()) to = std::move(from);
        }
    } giveBack{due, due_};
    auto within = [&](float at) { return (inclusive ? at >= from : at > from) && at <= to; };
    if (clip.loop && length > 0) {
        // Starts one pass early, as an event at the clip's end falls on the start of the next
        // pass; within drops what lies outside. With length 2 and an event at 0.5, going from 1.9
        // to 4.6 scans passes 0 to 2 and fires at 2.5 and 4.5.
        long first = std::max(0L, static_cast<long>(std::floor(from / length)) - 1);
        long last = static_cast<long>(std::floor(to / length));
        for (long k = first; k <= last; ++k)
            for (size_t i = 0; i < clip.events.size(); ++i) {
                float t = clip.events[i].time;
                if (t < 0 || t > length) continue;
                float at = static_cast<float>(k) * length + t;
                if (within(at)) due.push_back({at, i});
            }
    } else {
        for (size_t i = 0; i < clip.events.size(); ++i) {
            float t = clip.events[i].time;
            if (t >= 0 && t <= std::max(length, 0.f) && within(t)) due.push_back({t, i});
        }
    }
    if (due.empty()) return true;
    // A stable insertion sort: few events are due at once, and std::stable_sort takes a buffer
    // from the heap.
    for (size_t i = 1; i < due.size(); ++i)
        for (size_t j = i; j > 0 && due[j].at < due[j - 1].at; --j) std::swap(due[j], due[j - 1]);

    Handle<Animator> self(this);
    uint64_t entry = entries_;
    auto keep = s->clip;  // the clip stays alive even if an event swaps the controller
    for (const Due& d : due) {
        const AnimationEvent& e = keep->events[d.index];
        // An operation may make another animator fire events, so the outer event is put back
        // afterwards instead of null.
        const AnimationEvent* previous = g_currentEvent;
        g_currentEvent = &e;
        node().SendOperation(e.operation);
        g_currentEvent = previous;
        // self comes first, because the other tests read members of an animator that the operation
        // may have destroyed. Once the course has changed, the remaining events belong to a state
        // that was left and are dropped.
        if (!self || !isActiveAndEnabled() || entries_ != entry || state() != s) return false;
    }
    return true;
}

void Animator::Sample() {
    const AnimatorState* s = state();
    if (!s || !s->clip) return;
    const AnimationClip& clip = *s->clip;
    float length = std::max(clip.length, 0.f);
    // A loop wraps, so exactly 2 s into a 2 s clip shows its start; other clips hold their last
    // pose while time_ runs on.
    float t = length <= 0 ? 0.f : clip.loop ? std::fmod(time_, length) : std::min(time_, length);
    if (boundClip_ != &clip || boundVersion_ != AnimatedProperties::Version() ||
        bound_.size() != clip.tracks.size()) {
        boundClip_ = &clip;
        boundVersion_ = AnimatedProperties::Version();
        bound_.clear();
        // Unknown names are stored as null, which keeps bound_[k] in step with tracks[k].
        for (const AnimationTrack& track : clip.tracks)
            bound_.push_back(AnimatedProperties::Find(track.property));
    }
    for (size_t k = 0; k < clip.tracks.size(); ++k) {
        const AnimationTrack& track = clip.tracks[k];
        if (track.keys.empty()) continue;
        // A property set below may have given this animator another controller.
        const AnimatedProperty* property = boundClip_ == &clip && k < bound_.size()
                                               ? bound_[k]
                                               : AnimatedProperties::Find(track.property);
        // The path is walked on every sample, so children added, removed or renamed while the clip
        // plays are taken into account.
        Node* target = FindPath(node(), track.path);
        if (!property || !target) {
            if (std::find(warned_.begin(), warned_.end(), &track) == warned_.end()) {
                warned_.push_back(&track);
                Log::Warn("animation '{}' on node '{}' cannot key {} of '{}'", clip.name,
                          node().name, track.property, track.path);
            }
            continue;
        }
        Vector3 v = track.Evaluate(t, property->stepped);
        if (track.axes != AllAxes) {
            // Read after the earlier tracks have written, so separate x and y tracks of one
            // property combine instead of undoing each other.
            Vector3 now = property->get(*target);
            if (!(track.axes & AxisX)) v.x = now.x;
            if (!(track.axes & AxisY)) v.y = now.y;
            if (!(track.axes & AxisZ)) v.z = now.z;
        }
        property->set(*target, v);
    }
}

const AnimationEvent* Animator::CurrentEvent() {
    return g_currentEvent;
}

}  // namespace engine
