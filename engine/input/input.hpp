#pragma once
namespace engine {

class World;

// Input as the front-ends and tests drive it.
class Input {
public:
    explicit Input(World& world) : world_(world) {}
    void BeginFrame() {}
    void EndFrame() {}

private:
    World& world_;
};

}  // namespace engine
