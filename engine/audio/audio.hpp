#pragma once
namespace engine {

class World;

class AudioSystem {
public:
    explicit AudioSystem(World& world) : world_(world) {}

private:
    World& world_;
};

class Haptics {
public:
    explicit Haptics(World& world) : world_(world) {}

private:
    World& world_;
};

}  // namespace engine
