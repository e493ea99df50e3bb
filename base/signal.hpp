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
    void Remove(Id id) { state_->Remove(id); }
    // Adds a handler that lives as long as the returned subscription.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        Id id = Add(std::move(handler));
        std::weak_ptr<State> weak = state_;
        return Subscription(state_, [weak, id] {
            if (auto s = weak.lock()) s->Remove(id);
        });
    }
    void Clear() {
        for (Entry& e : state_->entries) state_->Drop(e);
        state_->Tidy();
    }
    size_t size() const {
        size_t n = 0;
        for (const Entry& e : state_->entries) n += e.id != 0;
        return n;
    }

    void Raise(Args... args) const {
        // Handlers may change the list (or drop this signal's owner): the list is walked by
        // position up to the handlers there when the event was raised; a handler removed
        // meanwhile is only marked, and the list is tidied once no raise is under way. Nothing
        // is copied but the handler being called, so raising allocates nothing.
        std::shared_ptr<State> keep = state_;
        State& s = *keep;
        struct Raising {
            State& s;
            explicit Raising(State& st) : s(st) { ++s.raising; }
            ~Raising() {
                if (--s.raising == 0) s.Tidy();
            }
        } raising(s);
        const size_t count = s.entries.size();
        for (size_t i = 0; i < count; ++i) {
            if (s.entries[i].id == 0) continue;
            const std::shared_ptr<Handler> handler = s.entries[i].handler;
            if (handler && *handler) (*handler)(args...);
        }
    }

  private:
    struct Entry {
        Id id;  // 0: removed while the event was being raised
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::vector<Entry> entries;
        Id nextId = 1;
        int raising = 0;      // raises under way
        bool marked = false;  // entries removed during them
        State() = default;
        // A copy (made even while the original is being raised) holds the live handlers only.
        State(const State& o) : nextId(o.nextId) {
            entries.reserve(o.entries.size());
            for (const Entry& e : o.entries)
                if (e.id != 0) entries.push_back(e);
        }
        State& operator=(const State&) = delete;
        void Drop(Entry& e) {
            if (e.id == 0) return;
            e.id = 0;
            marked = true;
        }
        void Remove(Id id) {
            for (Entry& e : entries)
                if (e.id == id) {
                    Drop(e);
                    break;
                }
            Tidy();
        }
        // Takes the marked entries out, unless a raise is walking the list.
        void Tidy() {
            if (raising > 0 || !marked) return;
            std::erase_if(entries, [](const Entry& e) { return e.id == 0; });
            marked = false;
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace base
