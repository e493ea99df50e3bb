#pragma once
// Scenes by build index. Each index names a builder function; loading a scene destroys every
// node that is not persistent and runs the builder at the end of the frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/signal.hpp"

namespace engine {

class World;

struct AsyncLoad {
    int buildIndex = -1;
    float progress = 0;                // rises to 0.9 over a few frames, 1 once loaded
    bool allowSceneActivation = true;  // while false the load waits at 0.9
    bool isDone = false;
};

class SceneManager {
  public:
    using Builder = std::function<void(World&)>;
    explicit SceneManager(World& world);

    void Register(int buildIndex, std::string name, Builder builder);
    bool Has(int buildIndex) const { return scenes_.count(buildIndex) > 0; }
    int sceneCount() const { return static_cast<int>(scenes_.size()); }

    // Loads at the end of this frame. An unknown index logs an error and does nothing.
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex);

    int activeIndex() const { return active_; }
    const std::string& activeName() const;

    // Listeners told after each load (build index).
    base::Signal<int> onLoaded;

    // Runs at the end of each frame (the loop's SceneLoad hook): async progress and any due load.
    void EndOfFrame();
    // Loads at once (front-ends use it for the first scene).
    void LoadNow(int buildIndex);

  private:
    void DeclareOperations();
    struct Entry {
        std::string name;
        Builder builder;
    };
    World& world_;
    std::map<int, Entry> scenes_;
    int active_ = -1;
    int pending_ = -1;
    std::shared_ptr<AsyncLoad> async_;
};

}  // namespace engine
