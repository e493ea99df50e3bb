#pragma once
namespace engine {

class World;

class TweenSystem {
public:
    explicit TweenSystem(World& world) : world_(world) {}
    void Update(float dt) {}

private:
    World& world_;
};

}  // namespace engine
