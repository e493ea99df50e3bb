#pragma once
// Trigger physics: box volumes, rigid bodies, enter and exit contacts.
namespace engine {

class World;

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world) : world_(world) {}
    // One physics step: rigid-body integration, then trigger contacts.
    void Step(float dt) {}

private:
    World& world_;
};

}  // namespace engine
