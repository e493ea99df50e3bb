#pragma once
// A sound: shared, immutable data that audio sources play.
#include <memory>
#include <string>

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;  // seconds at pitch 1

    static std::shared_ptr<const AudioClip> Make(std::string name, float lengthSeconds) {
        return std::make_shared<const AudioClip>(AudioClip{std::move(name), lengthSeconds});
    }
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
