/*
 * Keeps scene builders by index and turns load requests into one teardown and rebuild of the node
 * tree. Requests are only recorded when made; EndOfFrame, hooked into the world's loop, carries
 * them out through LoadNow, which can also be called directly. Loading in that order keeps running
 * code from losing its nodes mid-frame.
 */
#include "engine/core/scenes.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"

namespace engine {

SceneManager::SceneManager(World& world) : world_(world) {
    world.loop().Add(LoopHook::SceneLoad, this,
                     [](void* self, float) { static_cast<SceneManager*>(self)->EndOfFrame(); });
}

SceneManager& World::scenes() {
    return Subsystem<SceneManager>();
}

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
    // Registering an index again replaces its entry.
    scenes_[buildIndex] = Entry{std::move(name), std::move(builder)};
}

const std::string& SceneManager::activeName() const {
    static const std::string none;
    auto it = scenes_.find(active_);
    return it == scenes_.end() ? none : it->second.name;
}

void SceneManager::LoadScene(int buildIndex) {
    if (!Has(buildIndex)) {
        Log::Error("no scene with build index {}", buildIndex);
        return;
    }
    // A single slot: the last request before the end of the frame wins.
    pending_ = buildIndex;
    if (Observer* o = world_.observer())
        o->Report("scene.requested", nullptr, {{"index", int64_t{buildIndex}}, {"async", false}});
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(int buildIndex) {
    auto load = std::make_shared<AsyncLoad>();
    load->buildIndex = buildIndex;
    if (!Has(buildIndex)) {
        Log::Error("no scene with build index {}", buildIndex);
        return load;
    }
    // A newer async request takes this slot, and the earlier record stops advancing.
    async_ = load;
    if (Observer* o = world_.observer())
        o->Report("scene.requested", nullptr, {{"index", int64_t{buildIndex}}, {"async", true}});
    return load;
}

void SceneManager::EndOfFrame() {
    if (async_) {
        auto load = async_;
        if (load->progress < 0.9f) {
            // Three calls take progress through 0.3 and 0.6 to 0.9; the fourth can activate.
            load->progress = std::min(0.9f, load->progress + 0.3f);
        } else if (load->allowSceneActivation) {
            // Released before loading, so an async request made by the builder or a listener is
            // kept.
            async_.reset();
            LoadNow(load->buildIndex);
            load->progress = 1.f;
            load->isDone = true;
        }
    }
    // Checked after the async load, so when both are due this scene is the one that remains.
    if (pending_ >= 0) {
        int index = pending_;
        // Cleared first, so a LoadScene from inside the load waits for the next call.
        pending_ = -1;
        LoadNow(index);
    }
}

void SceneManager::LoadNow(int buildIndex) {
    auto it = scenes_.find(buildIndex);
    if (it == scenes_.end()) {
        Log::Error("no scene with build index {}", buildIndex);
        return;
    }
    // Must precede the builder, or the new scene's own nodes would be destroyed. OnDestroy
    // callbacks still see the old active index.
    world_.tree().DestroyAllNonPersistent();
    active_ = buildIndex;
    it->second.builder(world_);
    DeclareOperations();
    if (Observer* o = world_.observer())
        o->Report("scene.activated", nullptr, {{"index", int64_t{buildIndex}}});
    onLoaded.Raise(buildIndex);
}

namespace {
// The walk iterates the live lists, so declare must not add components or children.
void DeclareBelow(Node& node, void (*declare)(Component&)) {
    for (const auto& c : node.components()) declare(*c);
    for (Node* child : node.children()) DeclareBelow(*child, declare);
}
}  // namespace

void SceneManager::DeclareOperations() {
    // Every component of the scene declares its operations now, in the loading frame, rather
    // than in the frame of play that first asks for one.
    for (Node* root : world_.Roots()) DeclareBelow(*root, [](Component& c) { c.operations(); });
}

}  // namespace engine
