#include "sdk/ads/network.hpp"

#include <array>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "sdk/common/log.hpp"

namespace sdk::ads {

base::Signal<const AdEvent&>& FormatEvents::of(AdEventType type) {
    switch (type) {
        case AdEventType::Loaded:
            return loaded;
        case AdEventType::LoadFailed:
            return loadFailed;
        case AdEventType::Displayed:
            return displayed;
        case AdEventType::Clicked:
            return clicked;
        case AdEventType::RevenuePaid:
            return revenuePaid;
        case AdEventType::RewardReceived:
            return rewardReceived;
        case AdEventType::Hidden:
            return hidden;
        case AdEventType::DisplayFailed:
            return displayFailed;
    }
    return loaded;
}

namespace {
constexpr size_t kErrorsKept = 100;
size_t Index(AdFormat f) {
    return static_cast<size_t>(f);
}

// What a posted task holds to find its network again: small and plain, so that posting it
// allocates nothing (a weak pointer would not fit a function's own storage).
struct Ticket {
    uint32_t slot = 0, generation = 0;
};
// The live networks by slot; a slot's generation moves on when its network goes.
struct Registry {
    std::mutex mutex;
    std::vector<std::pair<void*, uint32_t>> slots;
    static Registry& Get() {
        static Registry r;
        return r;
    }
    Ticket Enter(void* impl) {
        std::lock_guard lock(mutex);
        for (uint32_t i = 0; i < slots.size(); ++i)
            if (!slots[i].first) {
                slots[i].first = impl;
                return {i, slots[i].second};
            }
        slots.emplace_back(impl, 0);
        return {static_cast<uint32_t>(slots.size() - 1), 0};
    }
    void Leave(Ticket t) {
        std::lock_guard lock(mutex);
        slots[t.slot] = {nullptr, t.generation + 1};
    }
    void* Find(Ticket t) {
        std::lock_guard lock(mutex);
        if (t.slot >= slots.size() || slots[t.slot].second != t.generation) return nullptr;
        return slots[t.slot].first;
    }
};
}  // namespace

struct Network::Impl : std::enable_shared_from_this<Network::Impl> {
    using Task = std::function<void(Impl&, double due)>;

    Impl() : ticket(Registry::Get().Enter(this)) {
        ready.reserve(kReadyRoom);
        for (AdEvent& e : raising) e.adUnitId.reserve(kUnitRoom);
    }
    ~Impl() { Registry::Get().Leave(ticket); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    static constexpr size_t kReadyRoom = 64;
    static constexpr size_t kUnitRoom = 64;
    const Ticket ticket;
    // Due tasks posted but not run yet, oldest first from readyNext.
    std::vector<std::pair<double, Task>> ready;
    size_t readyNext = 0;
    // The events being raised, by depth (a listener may make the network raise another): their
    // texts are kept from event to event.
    std::array<AdEvent, 4> raising;
    size_t raisingDepth = 0;

    // Runs the oldest posted task. It may destroy the network: nothing is touched afterwards.
    void RunReady() {
        if (readyNext >= ready.size()) return;
        auto [due, task] = std::move(ready[readyNext++]);
        if (readyNext == ready.size()) {
            ready.clear();
            readyNext = 0;
        }
        task(*this, due);
    }

    struct Slot {
        AdFormat format;
        enum State { Idle, Loading, Ready } state = Idle;
        AdInfo ad;
    };
    struct Screen {
        Showing info;
        uint64_t token = 0;
        int rewards = 0;  // reward events at the end
        int hidden = 1;   // hidden events at the end
        bool rewardAfterHidden = false;
        double late = 0;  // the ending events arrive this long after the advert has gone
    };
    struct View {
        ViewState state;
        bool loading = false;
        bool impressed = false;
        // Rises with each filled load, so a click or impression queued for an earlier advert can
        // tell that it was replaced.
        uint64_t serial = 0;  // which advert it holds
        // Raised to void the refresh that is queued: a refresh task acts only if the number it
        // captured is still current.
        uint64_t refreshGen = 0;
        std::optional<double> clickedAfter;
    };

    Poster poster;
    Clock clock;
    NetworkScript script;
    SdkKey key;
    std::string userId;
    bool initialized = false, initializing = false;

    base::Signal<> initializedSignal;
    base::Signal<const AdEvent&> all;
    std::array<FormatEvents, 5> formatEvents;

    // Ordered by due time, then by insertion number, so tasks due at the same moment run in the
    // order they were added. The number also keeps keys unique; without it a second task for the
    // same time would be dropped.
    std::map<std::pair<double, uint64_t>, Task> timeline;
    uint64_t seq = 0;

    std::array<size_t, 5> loadCursor{}, showCursor{};
    size_t impressionCursor = 0;
    uint64_t fills = 0;  // adverts filled so far
    std::map<std::string, Slot> slots;
    std::optional<Screen> screen;
    uint64_t tokens = 0;
    std::map<std::string, View> viewList;
    std::deque<std::string> errorList;

    void At(double due, Task task) { timeline.emplace(std::pair{due, ++seq}, std::move(task)); }

    void Raise(AdEventType type, const AdInfo& ad, double due, AdError error = {},
               Reward reward = {}) {
        AdEvent scratch;
        AdEvent& e = raisingDepth < raising.size() ? raising[raisingDepth] : scratch;
        e.type = type;
        e.format = ad.format;
        e.adUnitId = ad.adUnitId;
        e.info = ad;
        e.error = std::move(error);
        e.reward = std::move(reward);
        e.time = due;
        ++raisingDepth;
        all.Raise(e);
        formatEvents[Index(e.format)].of(type).Raise(e);
        --raisingDepth;
    }

    void Error(std::string message) {
        Logger()->error("ad network: {}", message);
        // Keeps the latest 100 messages: the 101st pushes out the oldest, though the log has
        // received both.
        if (errorList.size() >= kErrorsKept) errorList.pop_front();
        errorList.push_back(std::move(message));
    }

    LoadOutcome NextLoad(AdFormat f) {
        const FormatScript& fs = script.format(f);
        size_t& c = loadCursor[Index(f)];
        // The cursor stops at the end of the list. With two scripted loads, the third and later
        // ones get a default outcome that arrives after fillSeconds.
        if (c < fs.loads.size()) return fs.loads[c++];
        LoadOutcome o;
        o.after = fs.fillSeconds;
        return o;
    }

    AdInfo MakeAd(AdFormat f, const std::string& unit, const LoadOutcome& o) {
        AdInfo ad{"", 0, unit, f};
        if (!o.fills) return ad;
        ad.impressionId = ++fills;
        if (!o.network || !o.revenue) {
            const Impression& next =
                script.impressions[impressionCursor++ % script.impressions.size()];
            ad.networkName = next.network;
            ad.revenue = next.revenue;
        }
        if (o.network) ad.networkName = *o.network;
        if (o.revenue) ad.revenue = *o.revenue;
        return ad;
    }

    // Full-screen adverts

    void Load(AdFormat format, const std::string& unit) {
        std::string name(FormatName(format));
        if (!IsFullscreen(format)) {
            Error(name + ": load is for full-screen formats; a view loads when it is created");
            return;
        }
        double now = clock();
        if (!initialized) {
            Error(name + ": load before the network is initialised");
            AdInfo ad{"", 0, unit, format};
            // The failure is queued, not raised here, so the caller does not get an event inside
            // its own Load call.
            At(now, [ad](Impl& s, double due) {
                s.Raise(AdEventType::LoadFailed, ad, due,
                        {errors::kNotInitialized, "the network is not initialised"});
            });
            return;
        }
        // An existing slot is kept as it is; a new one is made only for a unit not seen before.
        auto it = slots.try_emplace(unit, Slot{format, Slot::Idle, {}}).first;
        Slot& slot = it->second;
        if (slot.format != format) {
            Error(name + ": load for an ad unit that serves " +
                  std::string(FormatName(slot.format)));
            return;
        }
        // A load while one is running or ready is ignored: it raises no event and uses up no
        // scripted outcome.
        if (slot.state != Slot::Idle) return;
        LoadOutcome o = NextLoad(format);
        AdInfo ad = MakeAd(format, unit, o);
        slot.state = Slot::Loading;
        At(now + o.after, [o, ad](Impl& s, double due) {
            Slot& slot = s.slots.at(ad.adUnitId);
            if (o.fills) {
                // The slot changes before the event is raised, so a Loaded handler can show the
                // advert at once and a LoadFailed handler can load again.
                slot.state = Slot::Ready;
                slot.ad = ad;
                s.Raise(AdEventType::Loaded, ad, due);
            } else {
                slot.state = Slot::Idle;
                s.Raise(AdEventType::LoadFailed, ad, due, {o.code, o.message});
            }
        });
    }

    bool IsReady(AdFormat format, const std::string& unit) const {
        auto it = slots.find(unit);
        return initialized && it != slots.end() && it->second.format == format &&
               it->second.state == Slot::Ready;
    }

    ShowResult Show(AdFormat format, const std::string& unit) {
        std::string name(FormatName(format));
        if (!IsFullscreen(format)) {
            std::string why = name + ": show is for full-screen formats; use ShowView";
            Error(why);
            return {false, why};
        }
        double now = clock();
        auto refuse = [&](int code, const std::string& why) {
            Error(why);
            AdInfo ad{"", 0, unit, format};
            At(now, [ad, code, why](Impl& s, double due) {
                s.Raise(AdEventType::DisplayFailed, ad, due, {code, why});
            });
            return ShowResult{false, why};
        };
        if (!initialized)
            return refuse(errors::kNotInitialized,
                          name + ": show before the network is initialised");
        if (screen)
            return refuse(errors::kAlreadyShowing, name + ": show while a " +
                                                       std::string(screen->info.ad.formatName()) +
                                                       " advert is on screen");
        auto it = slots.find(unit);
        if (it == slots.end() || it->second.format != format || it->second.state != Slot::Ready)
            return refuse(errors::kNotReady, name + ": show without a loaded advert");
        Slot& slot = it->second;
        AdInfo ad = slot.ad;
        slot.state = Slot::Idle;

        const FormatScript& fs = script.format(format);
        ShowOutcome out;
        out.duration = fs.showSeconds;
        if (fs.shows) {
            size_t& c = showCursor[Index(format)];
            if (c >= fs.shows->size())
                return refuse(errors::kScriptNotCovered,
                              script.source + ": " + name + " show " + std::to_string(c + 1) +
                                  " is not covered (the script lists " +
                                  std::to_string(fs.shows->size()) + ")");
            out = (*fs.shows)[c++];
        }
        if (out.kind == ShowKind::DisplayFailed) {
            At(now, [ad, out](Impl& s, double due) {
                s.Raise(AdEventType::DisplayFailed, ad, due, {out.code, out.message});
            });
            return {};
        }
        double open = out.kind == ShowKind::ClosedEarly ? out.closedAfter : out.duration;
        uint64_t token = ++tokens;
        int rewards = 0;
        if (format == AdFormat::Rewarded)
            rewards = out.rewards.value_or(out.kind == ShowKind::ClosedEarly ? 0 : 1);
        screen = Screen{Showing{ad, now, now + open, open},
                        token,
                        rewards,
                        out.hiddenEvents,
                        out.rewardAfterHidden,
                        out.late};
        At(now, [ad](Impl& s, double due) { s.Raise(AdEventType::Displayed, ad, due); });
        At(now, [ad](Impl& s, double due) { s.Raise(AdEventType::RevenuePaid, ad, due); });
        if (out.clickedAfter) ScheduleClick(now + *out.clickedAfter, token);
        ScheduleClose(now + open, token);
        return {};
    }

    void ScheduleClick(double at, uint64_t token) {
        At(at, [token](Impl& s, double due) {
            // A click that comes due after the advert has closed, or after its token was replaced,
            // is dropped.
            if (s.screen && s.screen->token == token)
                s.Raise(AdEventType::Clicked, s.screen->info.ad, due);
        });
    }

    // The reward (when earned) comes before the hidden event, unless the script says otherwise.
    void ScheduleClose(double at, uint64_t token) {
        At(at, [token](Impl& s, double due) {
            if (!s.screen || s.screen->token != token) return;
            Screen ending = *s.screen;
            if (ending.late > 0) {
                s.screen.reset();
                s.At(due + ending.late,
                     [ending](Impl& s, double due) { s.ReportEnd(ending, due); });
                return;
            }
            s.ReportEnd(ending, due);
        });
    }

    void ReportEnd(const Screen& ending, double due) {
        const AdInfo& ad = ending.info.ad;
        auto rewards = [&] {
            const Reward& reward = script.format(ad.format).reward;
            for (int i = 0; i < ending.rewards; ++i)
                Raise(AdEventType::RewardReceived, ad, due, {}, reward);
        };
        if (!ending.rewardAfterHidden) rewards();
        if (screen && screen->token == ending.token) screen.reset();
        for (int i = 0; i < ending.hidden; ++i) Raise(AdEventType::Hidden, ad, due);
        if (ending.rewardAfterHidden) rewards();
    }

    void CloseShowing() {
        double now = clock();
        if (!screen || now >= screen->info.closesAt) return;
        screen->token = ++tokens;
        screen->rewards = 0;
        screen->info.closesAt = now;
        screen->info.duration = now - screen->info.displayedAt;
        ScheduleClose(now, screen->token);
    }

    void ClickShowing() {
        if (screen) ScheduleClick(clock(), screen->token);
    }

    // Views

    View* FindView(const std::string& unit, const char* what) {
        // The pointer stays valid while other views are added, because std::map does not move its
        // elements, and views are not erased.
        auto it = viewList.find(unit);
        if (it != viewList.end()) return &it->second;
        Error(std::string(what) + " of a view that was never created");
        return nullptr;
    }

    void CreateView(AdFormat format, const std::string& unit, ViewLayout layout) {
        std::string name(FormatName(format));
        if (IsFullscreen(format)) {
            Error(name + ": only banners and MRECs are views");
            return;
        }
        double now = clock();
        if (!initialized) {
            Error(name + ": view created before the network is initialised");
            AdInfo ad{"", 0, unit, format};
            // No view is recorded in this case, so the same unit can be created again once the
            // network is initialised.
            At(now, [ad](Impl& s, double due) {
                s.Raise(AdEventType::LoadFailed, ad, due,
                        {errors::kNotInitialized, "the network is not initialised"});
            });
            return;
        }
        if (viewList.count(unit)) {
            Error(name + ": the view exists already");
            return;
        }
        View v;
        // A view starts hidden and without an advert; only a banner starts with auto-refresh on.
        v.state = ViewState{format, unit, layout, false, format == AdFormat::Banner, std::nullopt};
        // The view must be in the map before loading starts, because StartViewLoad looks it up
        // with at().
        viewList.emplace(unit, std::move(v));
        StartViewLoad(unit, now);
    }

    void StartViewLoad(const std::string& unit, double now) {
        View& v = viewList.at(unit);
        // One load at a time per view; a second request uses up no scripted outcome.
        if (v.loading) return;
        v.loading = true;
        LoadOutcome o = NextLoad(v.state.format);
        AdInfo ad = MakeAd(v.state.format, unit, o);
        At(now + o.after, [o, ad](Impl& s, double due) {
            View& v = s.viewList.at(ad.adUnitId);
            v.loading = false;
            if (o.fills) {
                v.state.ad = ad;
                // The new serial voids a click still queued for the previous advert, and clearing
                // the flag lets this one pay.
                ++v.serial;
                v.impressed = false;
                v.clickedAfter = o.clickedAfter;
                s.Raise(AdEventType::Loaded, ad, due);
                // Checked after Loaded is raised, so a handler that hides the view prevents the
                // impression. A hidden view keeps its advert until ShowView.
                if (v.state.visible) s.Impress(ad.adUnitId, due);
            } else {
                s.Raise(AdEventType::LoadFailed, ad, due, {o.code, o.message});
                // A visible view tries again after the refresh interval. A hidden one queues
                // nothing here and is picked up by Resume when shown.
                if (v.state.visible && v.state.autoRefresh) s.ScheduleRefresh(ad.adUnitId, due);
            }
        });
    }

    // The advert of a visible view is seen: it pays, may be clicked, and refreshes later.
    void Impress(const std::string& unit, double now) {
        View& v = viewList.at(unit);
        // Each advert pays once. Hiding and showing a view quickly can queue two impressions for
        // the same advert, and the second stops here.
        if (!v.state.ad || v.impressed) return;
        v.impressed = true;
        AdInfo ad = *v.state.ad;
        if (v.clickedAfter) {
            uint64_t serial = v.serial;
            At(now + *v.clickedAfter, [serial, ad](Impl& s, double due) {
                View& v = s.viewList.at(ad.adUnitId);
                if (v.serial == serial && v.state.visible) s.Raise(AdEventType::Clicked, ad, due);
            });
        }
        // Queued before the event is raised, so a handler that hides the view or stops its refresh
        // voids this one as well.
        if (v.state.autoRefresh) ScheduleRefresh(unit, now);
        Raise(AdEventType::RevenuePaid, ad, now);
    }

    void ScheduleRefresh(const std::string& unit, double now) {
        View& v = viewList.at(unit);
        // Only the newest refresh counts. If refreshSeconds is 30 and a new view's advert is seen
        // at 5, hidden at 20 and shown at 25, the refresh due at 35 holds an old number and is
        // dropped, and the one due at 55 loads.
        uint64_t gen = ++v.refreshGen;
        At(now + script.format(v.state.format).refreshSeconds, [unit, gen](Impl& s, double due) {
            View& v = s.viewList.at(unit);
            if (v.refreshGen == gen && v.state.visible && v.state.autoRefresh)
                s.StartViewLoad(unit, due);
        });
    }

    // What a visible view does next: pay for an unseen advert, or wait for its refresh.
    void Resume(const std::string& unit, double now) {
        View& v = viewList.at(unit);
        if (v.state.ad && !v.impressed) {
            uint64_t serial = v.serial;
            // Queued so that RevenuePaid is not raised inside the caller's ShowView; the view may
            // be hidden again by then, hence the second check.
            At(now, [unit, serial](Impl& s, double due) {
                View& v = s.viewList.at(unit);
                if (v.state.visible && v.serial == serial) s.Impress(unit, due);
            });
        } else if (v.state.autoRefresh) {
            if (v.state.ad)
                ScheduleRefresh(unit, now);
            else if (!v.loading)
                StartViewLoad(unit, now);
        }
    }

    void ShowView(const std::string& unit) {
        View* v = FindView(unit, "show");
        // Showing a visible view again does nothing, so it does not push back the pending refresh.
        if (!v || v->state.visible) return;
        v->state.visible = true;
        Resume(unit, clock());
    }

    void HideView(const std::string& unit) {
        View* v = FindView(unit, "hide");
        if (!v) return;
        v->state.visible = false;
        // Voids the pending refresh. A running load still completes, and its advert waits for the
        // next show.
        ++v->refreshGen;
    }

    void SetAutoRefresh(const std::string& unit, bool on) {
        View* v = FindView(unit, "auto-refresh");
        // Repeating the current setting leaves the queued refresh alone, so its waiting time does
        // not start over.
        if (!v || v->state.autoRefresh == on) return;
        v->state.autoRefresh = on;
        ++v->refreshGen;
        if (on && v->state.visible) Resume(unit, clock());
    }
};

Network::Network(NetworkOptions options) : impl_(std::make_shared<Impl>()) {
    impl_->poster = options.poster ? std::move(options.poster) : RunInline();
    // Without a clock the time stays at 0, so a task with a positive delay does not come due.
    impl_->clock = options.clock ? std::move(options.clock) : Clock([] { return 0.0; });
    impl_->script = std::move(options.script);
    if (impl_->script.impressions.empty())
        impl_->script.impressions = NetworkScript::Friendly().impressions;
}

Network::~Network() = default;

void Network::SetKey(SdkKey key) {
    impl_->key = std::move(key);
}
void Network::SetUserId(std::string userId) {
    impl_->userId = std::move(userId);
}
const std::string& Network::userId() const {
    return impl_->userId;
}

void Network::Initialize() {
    Impl& s = *impl_;
    if (s.key.empty()) {
        s.Error("initialise without an SDK key");
        return;
    }
    double now = s.clock();
    if (s.initialized) {
        // Raises the signal again from a later Pump, so a listener that subscribed after the first
        // initialisation and then calls Initialize is also told.
        s.At(now, [](Impl& s, double) { s.initializedSignal.Raise(); });
        return;
    }
    if (s.initializing) return;
    s.initializing = true;
    Logger()->info("ad network: initialising ({})", s.script.source);
    s.At(now + s.script.initSeconds, [](Impl& s, double) {
        // Set before the signal so that its handlers can load adverts and create views straight
        // away.
        s.initialized = true;
        s.initializing = false;
        s.initializedSignal.Raise();
    });
}

bool Network::IsInitialized() const {
    return impl_->initialized;
}
base::Signal<>& Network::initialized() {
    return impl_->initializedSignal;
}

void Network::Load(AdFormat format, const std::string& adUnitId) {
    impl_->Load(format, adUnitId);
}
bool Network::IsReady(AdFormat format, const std::string& adUnitId) const {
    return impl_->IsReady(format, adUnitId);
}
ShowResult Network::Show(AdFormat format, const std::string& adUnitId) {
    return impl_->Show(format, adUnitId);
}
std::optional<Showing> Network::showing() const {
    if (!impl_->screen) return std::nullopt;
    return impl_->screen->info;
}
const Showing* Network::onScreen() const {
    return impl_->screen ? &impl_->screen->info : nullptr;
}
void Network::CloseShowing() {
    impl_->CloseShowing();
}
void Network::ClickShowing() {
    impl_->ClickShowing();
}

void Network::CreateView(AdFormat format, const std::string& adUnitId, ViewLayout layout) {
    impl_->CreateView(format, adUnitId, layout);
}
void Network::ShowView(const std::string& adUnitId) {
    impl_->ShowView(adUnitId);
}
void Network::HideView(const std::string& adUnitId) {
    impl_->HideView(adUnitId);
}
void Network::StartAutoRefresh(const std::string& adUnitId) {
    impl_->SetAutoRefresh(adUnitId, true);
}
void Network::StopAutoRefresh(const std::string& adUnitId) {
    impl_->SetAutoRefresh(adUnitId, false);
}

std::optional<ViewState> Network::view(const std::string& adUnitId) const {
    auto it = impl_->viewList.find(adUnitId);
    if (it == impl_->viewList.end()) return std::nullopt;
    return it->second.state;
}

std::vector<ViewState> Network::views() const {
    std::vector<ViewState> out;
    // The map's order makes the result sorted by ad unit id, not by creation.
    for (auto& [unit, v] : impl_->viewList) out.push_back(v.state);
    return out;
}

const ViewState* Network::visibleView(AdFormat format) const {
    const ViewState* found = nullptr;
    for (auto& [unit, v] : impl_->viewList)
        if (v.state.visible && v.state.format == format) found = &v.state;
    return found;
}

FormatEvents& Network::events(AdFormat format) {
    return impl_->formatEvents[Index(format)];
}
base::Signal<const AdEvent&>& Network::allEvents() {
    return impl_->all;
}

int Network::Pump() {
    Impl& s = *impl_;
    double now = s.clock();
    auto end = s.timeline.upper_bound({now, std::numeric_limits<uint64_t>::max()});
    int due = 0;
    for (auto it = s.timeline.begin(); it != end; ++it, ++due)
        s.ready.emplace_back(it->first.first, std::move(it->second));
    s.timeline.erase(s.timeline.begin(), end);
    // Each posted closure runs the oldest ready task: the closures run in the order posted. A
    // task run at once may destroy the network: the loop keeps what it needs.
    Poster poster = s.poster;
    const Ticket ticket = s.ticket;
    for (int i = 0; i < due; ++i)
        poster([ticket] {
            if (auto* impl = static_cast<Impl*>(Registry::Get().Find(ticket))) {
                std::shared_ptr<Impl> keep = impl->shared_from_this();
                keep->RunReady();
            }
        });
    return due;
}

std::optional<double> Network::nextDue() const {
    // Empty when nothing is queued; otherwise the time may already lie in the past if Pump has not
    // caught up.
    if (impl_->timeline.empty()) return std::nullopt;
    return impl_->timeline.begin()->first.first;
}

std::vector<std::string> Network::errors() const {
    return {impl_->errorList.begin(), impl_->errorList.end()};
}

const NetworkScript& Network::script() const {
    return impl_->script;
}

}  // namespace sdk::ads
