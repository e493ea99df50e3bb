/*
 * Gives the world its audio subsystem, which owns one backend and begins with a recorder stamped
 * from the world's unscaled time. recording_ is a non-owning view of that same backend, so both
 * are replaced together.
 */
#include "engine/audio/audio.hpp"

#include "engine/core/world.hpp"

namespace engine {

AudioSystem& World::audio() {
    return Subsystem<AudioSystem>();
}

std::string_view AudioEventKindName(AudioEvent::Kind kind) {
    switch (kind) {
        case AudioEvent::Kind::Play:
            return "Play";
        case AudioEvent::Kind::PlayOneShot:
            return "PlayOneShot";
        case AudioEvent::Kind::Stop:
            return "Stop";
        case AudioEvent::Kind::Pause:
            return "Pause";
        case AudioEvent::Kind::Resume:
            return "Resume";
        case AudioEvent::Kind::Params:
            return "Params";
    }
    // Reached only by a value outside the enum.
    return "?";
}

std::vector<std::string> RecordingAudioBackend::PlayedClips() const {
    std::vector<std::string> out;
    for (auto& e : events_)
        if (e.kind == AudioEvent::Kind::Play || e.kind == AudioEvent::Kind::PlayOneShot)
            out.push_back(e.clip);
    return out;
}

AudioSystem::AudioSystem(World& world) : world_(world) {
    auto rec = std::make_unique<RecordingAudioBackend>([this] { return clock(); });
    recording_ = rec.get();
    backend_ = std::move(rec);
}

AudioSystem::~AudioSystem() = default;

// A null backend is ignored, because backend() dereferences the pointer unchecked.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    // Must be read before the move below, which leaves the parameter empty.
    recording_ = dynamic_cast<RecordingAudioBackend*>(backend.get());
    backend_ = std::move(backend);
}

double AudioSystem::clock() const {
    return world_.unscaledTime();
}

}  // namespace engine
