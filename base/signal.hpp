#pragma once
// base/: what the engine and the service stand-ins share, so neither includes the other. It uses
// the C++ standard library only (and POSIX for the folders of private files).
//
// The one listener list of the code base: the engine's widgets and scenes, the services' events
// and the game's own events all raise their handlers through a Signal. Handlers are called in
// the order they were added. A handler may add or remove handlers while the event is raised: the
// ones added then are first called next time, the ones removed then are not called any more.
// A handler is removed by the id Add returned, or lives as long as the Subscription Subscribe
// returned. Copying a signal (a widget copied with its node) copies its handlers into a list of
// its own; subscriptions keep to the list they were made on. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace base {

// Removes its handler when destroyed (or on Reset), unless the signal is gone already.
class Subscription {
  public:
    Subscription() = default;
    Subscription(std::weak_ptr<void> owner, std::function<void()> remove)
        : owner_(std::move(owner)), remove_(std::move(remove)) {}
    Subscription(Subscription&& o) noexcept { *this = std::move(o); }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            owner_ = std::move(o.owner_);
            remove_ = std::move(o.remove_);
            o.remove_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (remove_ && owner_.lock()) remove_();
        remove_ = nullptr;
        owner_.reset();
    }

  private:
    std::weak_ptr<void> owner_;
    std::function<void()> remove_;
};

template <class... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Signal() : state_(std::make_shared<State>()) {}
    Signal(const Signal& o) : state_(std::make_shared<State>(*o.state_)) {}
    Signal& operator=(const Signal& o) {
        if (this != &o) state_ = std::make_shared<State>(*o.state_);
        return *this;
    }

    Id Add(Handler handler) {
        Id id = state_->nextId++;
        state_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    void Remove(Id id) {
        auto& e = state_->entries;
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it->id == id) {
                e.erase(it);
                return;
            }
    }
    // Adds a handler that lives as long as the returned subscription.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        Id id = Add(std::move(handler));
        std::weak_ptr<State> weak = state_;
        return Subscription(state_, [weak, id] {
            if (auto s = weak.lock())
                std::erase_if(s->entries, [&](const Entry& x) { return x.id == id; });
        });
    }
    void Clear() { state_->entries.clear(); }
    size_t size() const { return state_->entries.size(); }

    void Raise(Args... args) const {
        // Handlers may change the list (or drop this signal's owner): work on a copy and skip
        // entries that were removed meanwhile.
        std::shared_ptr<State> keep = state_;
        std::vector<Entry> snapshot = keep->entries;
        for (const Entry& entry : snapshot) {
            if (!keep->Contains(entry.id) || !*entry.handler) continue;
            (*entry.handler)(args...);
        }
    }

  private:
    struct Entry {
        Id id;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::vector<Entry> entries;
        Id nextId = 1;
        bool Contains(Id id) const {
            for (const Entry& e : entries)
                if (e.id == id) return true;
            return false;
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace base
