/*
 * Stores a callable in a raw buffer beside two function pointers made for its type: one calls it,
 * the other copies, moves or destroys it. Both pointers are null when the object is empty, and
 * they are set and cleared together, so they alone tell whether the buffer holds a live callable.
 */
#pragma once
// A callable kept inside the object, never on the heap: what std::function is, with a buffer of
// a size the user names. A callable that does not fit is refused when the program is compiled,
// so a path that makes one (a tween started every frame) can never start allocating because a
// capture grew.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, size_t Capacity>
class InlineFunction;

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
  public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    // InlineFunction itself is excluded; otherwise copying a non-const one would pick this
    // template over the copy constructor.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    InlineFunction(F&& f) {
        // With 8-byte pointers, a lambda that captures three of them takes 24 bytes: it fits a
        // capacity of 32 but not of 16.
        static_assert(sizeof(D) <= Capacity,
                      "the callable's captures do not fit: make them "
                      "smaller or the capacity larger");
        static_assert(alignof(D) <= alignof(std::max_align_t), "the callable is over-aligned");
        // Needed even if no copy is ever made, because the Copy branch below is compiled for every
        // callable type.
        static_assert(std::is_copy_constructible_v<D>, "the callable must be copyable");
        // An empty std::function or a null pointer makes an empty one.
        if constexpr (std::is_constructible_v<bool, const D&>)
            if (!static_cast<bool>(f)) return;
        ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
        call_ = [](void* self, Args&&... args) -> R {
            return (*static_cast<D*>(self))(std::forward<Args>(args)...);
        };
        manage_ = [](Op op, void* self, void* from) {
            switch (op) {
                case Op::Copy:
                    ::new (self) D(*static_cast<const D*>(from));
                    break;
                // Move also destroys the source's callable, so the caller must clear the source's
                // pointers without a further Destroy.
                case Op::Move:
                    ::new (self) D(std::move(*static_cast<D*>(from)));
                    static_cast<D*>(from)->~D();
                    break;
                case Op::Destroy:
                    static_cast<D*>(self)->~D();
                    break;
            }
        };
    }

    InlineFunction(const InlineFunction& o) : call_(o.call_), manage_(o.manage_) {
        if (manage_) manage_(Op::Copy, buffer_, const_cast<unsigned char*>(o.buffer_));
    }
    InlineFunction(InlineFunction&& o) noexcept : call_(o.call_), manage_(o.manage_) {
        if (manage_) manage_(Op::Move, buffer_, o.buffer_);
        // Cleared by hand, not through Reset, which would destroy the moved-out callable a second
        // time.
        o.call_ = nullptr;
        o.manage_ = nullptr;
    }
    InlineFunction& operator=(const InlineFunction& o) {
        if (this != &o) {
            // The copy is made first: if it throws, the callable held here is untouched.
            InlineFunction copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        // Without this check, a self-move would destroy the callable in Reset and then lose it.
        if (this != &o) {
            Reset();
            call_ = o.call_;
            manage_ = o.manage_;
            if (manage_) manage_(Op::Move, buffer_, o.buffer_);
            o.call_ = nullptr;
            o.manage_ = nullptr;
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return call_ != nullptr; }
    // The object must not be empty, as call_ is used unchecked. The cast lets a mutable callable
    // change its captured state through a const object.
    R operator()(Args... args) const {
        return call_(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...);
    }

  private:
    enum class Op { Copy, Move, Destroy };
    void Reset() noexcept {
        if (manage_) manage_(Op::Destroy, buffer_, nullptr);
        call_ = nullptr;
        manage_ = nullptr;
    }

    // Aligned for the strictest type that the alignment assert in the constructor admits.
    alignas(std::max_align_t) unsigned char buffer_[Capacity];
    R (*call_)(void*, Args&&...) = nullptr;
    void (*manage_)(Op, void*, void*) = nullptr;
};

}  // namespace engine
