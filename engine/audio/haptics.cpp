/*
 * Sends haptics to the world's one backend and reports each to the observer if there is one. The
 * subsystem starts with a recorder that stamps events with unscaled time; installing another
 * backend replaces it.
 */
#include "engine/audio/haptics.hpp"

#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"

namespace engine {

Haptics& World::haptics() {
    return Subsystem<Haptics>();
}

std::string_view HapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::Success:
            return "Success";
        case HapticKind::Warning:
            return "Warning";
        case HapticKind::Failure:
            return "Failure";
        case HapticKind::LightImpact:
            return "LightImpact";
        case HapticKind::MediumImpact:
            return "MediumImpact";
        case HapticKind::HeavyImpact:
            return "HeavyImpact";
        case HapticKind::RigidImpact:
            return "RigidImpact";
        case HapticKind::SoftImpact:
            return "SoftImpact";
        case HapticKind::Selection:
            return "Selection";
    }
    return "?";
}

Haptics::Haptics(World& world) : world_(world) {
    auto rec = std::make_unique<RecordingHapticBackend>([this] { return world_.unscaledTime(); });
    recording_ = rec.get();
    backend_ = std::move(rec);
}

Haptics::~Haptics() = default;

// The enabled check comes first, so a haptic refused while off is neither recorded nor reported.
bool Haptics::Play(HapticKind kind) {
    if (!enabled_) return false;
    backend_->Play(kind);
    if (Observer* o = world_.observer())
        o->Report("haptic", nullptr, {{"type", std::string(HapticKindName(kind))}});
    return true;
}

void Haptics::SetBackend(std::unique_ptr<HapticBackend> backend) {
    // Null is refused because Play uses backend_ without a check.
    if (!backend) return;
    // Stays non-null if the new backend is itself a recorder, so recording() then returns that
    // one.
    recording_ = dynamic_cast<RecordingHapticBackend*>(backend.get());
    backend_ = std::move(backend);
}

}  // namespace engine
