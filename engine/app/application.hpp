#pragma once
namespace engine {

class World;

class Application {
public:
    explicit Application(World& world) : world_(world) {}

private:
    World& world_;
};

}  // namespace engine
