#pragma once
// The subsystems a world holds (physics, tweens, scenes, input, audio, preferences...): at most
// one of each type, found by type. The core names none of them. A subsystem is made the first
// time it is asked for (World::Subsystem), and its constructor adds the loop hooks it needs.
// They are destroyed in the reverse order of their making, after every node has gone.
#include <memory>
#include <vector>

namespace engine {

class Subsystems {
  public:
    Subsystems() = default;
    ~Subsystems() { Clear(); }
    Subsystems(const Subsystems&) = delete;
    Subsystems& operator=(const Subsystems&) = delete;

    template <class T>
    T* Find() const {
        for (const Entry& e : entries_)
            if (e.key == &kKey<T>) return static_cast<T*>(e.object);
        return nullptr;
    }

    template <class T>
    T& Add(std::unique_ptr<T> object) {
        T* raw = object.release();
        entries_.push_back({&kKey<T>, raw, [](void* p) { delete static_cast<T*>(p); }});
        return *raw;
    }

    // A destructor may still ask for a subsystem: what it makes goes too.
    void Clear() {
        while (!entries_.empty()) {
            Entry last = entries_.back();
            entries_.pop_back();
            last.destroy(last.object);
        }
    }

  private:
    template <class T>
    static constexpr char kKey = 0;

    struct Entry {
        const void* key;
        void* object;
        void (*destroy)(void*);
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
