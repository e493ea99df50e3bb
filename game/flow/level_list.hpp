#pragma once
// One list of levels of the gameplay scene (the regular levels or the bonus levels): its parent
// node, how many levels it holds and how to build one. A level's nodes are made under the parent
// the first time the level is asked for (the scene builds none up front) and stay for the rest of
// the scene, as played; a level that was destroyed meanwhile is built afresh.
#include <functional>
#include <vector>

#include "engine/core/node.hpp"

namespace sugarloop {

class LevelList {
  public:
    // Builds level `index` under `parent`, inactive.
    using Builder = std::function<engine::Node*(int index, engine::Node& parent)>;

    LevelList() = default;
    LevelList(engine::Node* parent, int count, Builder build);
    // The parent's children as the levels, all built already.
    static LevelList OfChildren(engine::Node* parent);

    int count() const { return static_cast<int>(built_.size()); }
    engine::Node* parent() const { return parent_.get(); }
    // Level `index`, built now if it was not; null outside the list or without a parent.
    engine::Node* Get(int index);
    // Switches off every level built so far.
    void HideAll() const;

  private:
    engine::NodeRef parent_;
    Builder build_;
    std::vector<engine::NodeRef> built_;
};

}  // namespace sugarloop
