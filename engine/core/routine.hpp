#pragma once
// Timed routines as C++20 coroutines. A routine body is a member function returning Routine
// that suspends with one of the waits below. It runs synchronously up to its first wait when it
// is started, and goes on at these points of the loop:
//   co_await WaitSeconds{1.f};       the first later frame whose time is at least start + 1 s,
//                                    with the frame routines (after the frame ticks)
//   co_await NextFrame{};            the next frame, with the frame routines; never the same frame
//   co_await EndOfFrame{};           the end of this frame (after late ticks and rendering);
//                                    awaited there, the end of the next one
//   co_await NextPhysicsStep{};      right after the fixed ticks of the next physics step
//   co_await WaitUntil{[&] { return ready; }};  the first later frame whose frame-routine
//                                    phase finds the condition true (checked once per frame)
//   co_await WaitRoutine{id};        as soon as that routine finishes; if it is stopped from
//                                    outside, with the next frame routines
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/coroutine.hpp"
#include "engine/core/frame_store.hpp"

namespace engine {

using RoutineId = uint64_t;

enum class WaitKind { None, Seconds, Frame, EndOfFrame, PhysicsStep, Until, Routine };

struct WaitSeconds {
    float seconds;
};
struct NextFrame {};
struct EndOfFrame {};
struct NextPhysicsStep {};
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitRoutine {
    RoutineId id;
};

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    float seconds = 0;
    std::function<bool()> condition;
    RoutineId routine = 0;
};

class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        static void* operator new(size_t size) { return frame_store::Allocate(size); }
        static void operator delete(void* p, size_t size) noexcept { frame_store::Free(p, size); }

        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(co::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(WaitSeconds w) {
            return set({WaitKind::Seconds, w.seconds, {}, 0});
        }
        Suspend await_transform(NextFrame) { return set({WaitKind::Frame, 0, {}, 0}); }
        Suspend await_transform(EndOfFrame) { return set({WaitKind::EndOfFrame, 0, {}, 0}); }
        Suspend await_transform(NextPhysicsStep) { return set({WaitKind::PhysicsStep, 0, {}, 0}); }
        Suspend await_transform(WaitUntil w) {
            return set({WaitKind::Until, 0, std::move(w.condition), 0});
        }
        Suspend await_transform(WaitRoutine w) { return set({WaitKind::Routine, 0, {}, w.id}); }

      private:
        Suspend set(WaitRequest r) {
            wait = std::move(r);
            return {};
        }
    };

    Routine() = default;
    explicit Routine(co::coroutine_handle<promise_type> h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    co::coroutine_handle<promise_type> release() { return std::exchange(h_, {}); }

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    co::coroutine_handle<promise_type> h_;
};

}  // namespace engine
