/*
 * Takes fetch requests from any thread and plays them out on the pumping thread against a document
 * read from disk. Pump empties the inbox into Start, which either answers at once (throttled,
 * still cached, unreadable document) or puts the fetch in flight with a due time. When the clock
 * reaches that time, Complete updates the fetch information and stages successful values in
 * `fetched`. Lookups see them only after Activate has moved them to `active`. The lock covers the
 * inbox alone, so the rest of the state relies on single-threaded use.
 */
#include "sdk/remote_config/service.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "sdk/common/log.hpp"

namespace sdk::remote_config {

using Values = std::map<std::string, Value, std::less<>>;

struct Service::Impl {
    struct Request {
        double cacheExpiry;
        FetchDone done;
    };
    struct InFlight {
        double due;
        uint64_t seq;
        FetchOutcome outcome;
        Values values;  // a successful outcome's values
        std::string failure;
        FetchDone done;
    };

    std::filesystem::path document;
    Poster poster;
    Clock clock;

    std::mutex inboxMutex;  // Fetch may run on any thread
    std::vector<Request> inbox;

    std::vector<InFlight> inFlight;
    // Kept between pumps so that a pump with a fetch under way allocates nothing.
    std::vector<Request> taken;
    std::vector<InFlight> due;
    uint64_t seq = 0;
    size_t outcomeCursor = 0;
    std::optional<Values> fetched;  // waiting for activation
    Values active;
    bool everFetched = false;
    FetchInfo info;

    void Post(std::function<void()> task) { poster(std::move(task)); }

    void Finish(FetchDone done, FetchResult result) {
        // The task holds the continuation and its result but not the Impl, so it can run after the
        // service is gone.
        if (done) Post([done = std::move(done), result = std::move(result)] { done(result); });
    }

    // A request reaches the service at `now`.
    void Start(Request r, double now) {
        // Tested before the cache, so during a throttle even fresh values give a failure. The
        // reason stays Throttled, which keeps this test working for the next request.
        if (info.lastFailureReason == FailureReason::Throttled && now < info.throttledEndTime) {
            info.lastFetchStatus = FetchStatus::Failure;
            Finish(std::move(r.done), {TaskState::Failed, "fetch throttled"});
            return;
        }
        // An expiry of 0 or less skips the cache. With fetchTime 3.5 and an expiry of 10, a
        // request at 12 is served (8.5 < 10) and one at 13.5 goes to the server. `fetched` is left
        // alone, so values already activated do not count as new again.
        if (everFetched && r.cacheExpiry > 0 && now - info.fetchTime < r.cacheExpiry) {
            info.lastFetchStatus = FetchStatus::Success;
            info.lastFailureReason = FailureReason::None;
            Finish(std::move(r.done), {TaskState::Completed, {}});
            return;
        }
        // An unreadable document fails the request now, without the fetchSeconds delay and without
        // using up an outcome.
        ParseResult parsed = ReadDocument(document);
        if (!parsed.document) {
            Logger()->error("remote configuration: {}", parsed.error);
            info.lastFetchStatus = FetchStatus::Failure;
            info.lastFailureReason = FailureReason::Error;
            Finish(std::move(r.done), {TaskState::Failed, parsed.error});
            return;
        }
        Document& doc = *parsed.document;
        FetchOutcome outcome;
        if (!doc.outcomes.empty()) {
            // The cursor outlives the document, which is parsed anew for each fetch, and is
            // clamped to the last entry: with three outcomes, successive fetches take 0, 1, 2, 2.
            outcome = doc.outcomes[std::min(outcomeCursor, doc.outcomes.size() - 1)];
            ++outcomeCursor;
        }
        InFlight f{now + doc.fetchSeconds, ++seq, outcome, {}, {}, std::move(r.done)};
        if (outcome.kind == FetchOutcome::Success) f.values = std::move(doc.values);
        inFlight.push_back(std::move(f));
    }

    void Complete(InFlight f) {
        FetchResult result;
        switch (f.outcome.kind) {
            case FetchOutcome::Success:
                fetched = std::move(f.values);
                everFetched = true;
                info.lastFetchStatus = FetchStatus::Success;
                info.lastFailureReason = FailureReason::None;
                // The due time rather than the time of this pump, so a late pump does not make the
                // values look fresher.
                info.fetchTime = f.due;
                break;
            case FetchOutcome::Error:
            case FetchOutcome::NoNetwork:
                info.lastFetchStatus = FetchStatus::Failure;
                info.lastFailureReason = FailureReason::Error;
                result = {TaskState::Failed, f.outcome.kind == FetchOutcome::NoNetwork
                                                 ? "no network"
                                                 : f.outcome.message};
                break;
            case FetchOutcome::Throttled:
                info.lastFetchStatus = FetchStatus::Failure;
                info.lastFailureReason = FailureReason::Throttled;
                info.throttledEndTime = f.outcome.throttledUntil;
                result = {TaskState::Failed, "fetch throttled"};
                break;
            case FetchOutcome::Pending:
                // Answered, but the server still works on an earlier request.
                info.lastFetchStatus = FetchStatus::Pending;
                info.lastFailureReason = FailureReason::None;
                break;
        }
        Finish(std::move(f.done), std::move(result));
    }
};

Service::Service(ServiceOptions options) : impl_(std::make_shared<Impl>()) {
    impl_->document = std::move(options.document);
    impl_->poster = options.poster ? std::move(options.poster) : RunInline();
    impl_->clock = options.clock ? std::move(options.clock) : Clock([] { return 0.0; });
}

Service::~Service() = default;

void Service::Fetch(double cacheExpirySeconds, FetchDone done) {
    std::lock_guard lock(impl_->inboxMutex);
    impl_->inbox.push_back({cacheExpirySeconds, std::move(done)});
}

void Service::Activate(ActivateDone done) {
    // The task may run after the service is destroyed; it then does nothing and `done` is not
    // called. Whether there is something to activate is decided when the task runs, not here.
    std::weak_ptr<Impl> weak = impl_;
    impl_->Post([weak, done = std::move(done)] {
        auto s = weak.lock();
        if (!s) return;
        bool activated = s->fetched.has_value();
        if (activated) {
            s->active = std::move(*s->fetched);
            s->fetched.reset();
        }
        if (done) done(activated);
    });
}

void Service::Pump() {
    Impl& s = *impl_;
    double now = s.clock();
    {
        // Held only for the swap: Start may run a continuation inline, and one that calls Fetch
        // would deadlock on this mutex.
        std::lock_guard lock(s.inboxMutex);
        s.taken.swap(s.inbox);
    }
    for (auto& r : s.taken) s.Start(std::move(r), now);
    s.taken.clear();
    // Due fetches complete in the order of their due time, then of their start; the others stay
    // in flight in their order.
    size_t kept = 0;
    // Compacts in place: with due times 1, 5, 2 and now = 2, the first and third go to `due`, the
    // second moves to slot 0 and kept ends as 1. The address test avoids moving an element onto
    // itself.
    for (auto& f : s.inFlight) {
        if (f.due <= now)
            s.due.push_back(std::move(f));
        else if (&s.inFlight[kept++] != &f)
            s.inFlight[kept - 1] = std::move(f);
    }
    s.inFlight.erase(s.inFlight.begin() + static_cast<std::ptrdiff_t>(kept), s.inFlight.end());
    if (s.due.empty()) return;
    // std::sort may reorder equal elements, so seq has to break ties.
    std::sort(s.due.begin(), s.due.end(), [](const Impl::InFlight& a, const Impl::InFlight& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // Completing may fetch again (through the poster, or inline): work on a list of our own.
    std::vector<Impl::InFlight> done;
    done.swap(s.due);
    for (auto& f : done) s.Complete(std::move(f));
    done.clear();
    if (s.due.empty()) s.due.swap(done);
}

Value Service::GetValue(std::string_view key) const {
    auto it = impl_->active.find(key);
    return it == impl_->active.end() ? Value{} : it->second;
}

std::vector<std::string> Service::Keys() const {
    return KeysWithPrefix({});
}

std::vector<std::string> Service::KeysWithPrefix(std::string_view prefix) const {
    std::vector<std::string> out;
    // A key shorter than the prefix does not match; an empty prefix matches every key, which Keys
    // relies on.
    for (auto& [k, v] : impl_->active)
        if (k.compare(0, prefix.size(), prefix) == 0) out.push_back(k);
    return out;
}

FetchInfo Service::info() const {
    return impl_->info;
}
const std::filesystem::path& Service::document() const {
    return impl_->document;
}

}  // namespace sdk::remote_config
