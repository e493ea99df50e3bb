/*
 * Hands out level nodes by index, filling a slot on the first request so that later requests get
 * the same node.
 */
#include "game/flow/level_list.hpp"

#include <utility>

#include "engine/core/log.hpp"

namespace sugarloop {

// A negative count becomes 0. The slots start empty, yet count() already reports the full number.
LevelList::LevelList(engine::Node* parent, int count, Builder build)
    : parent_(parent), build_(std::move(build)), built_(count > 0 ? count : 0) {}

LevelList LevelList::OfChildren(engine::Node* parent) {
    // With no builder, a child destroyed later cannot be replaced, and Get then returns null for
    // its index.
    LevelList list(parent, parent ? parent->childCount() : 0, nullptr);
    for (int i = 0; i < list.count(); ++i) list.built_[i] = parent->GetChild(i);
    return list;
}

engine::Node* LevelList::Get(int index) {
    if (index < 0 || index >= count() || !parent_) return nullptr;
    engine::NodeRef& level = built_[static_cast<size_t>(index)];
    // A slot is empty both before the first build and after its node was destroyed, so one test
    // covers both cases.
    if (!level) {
        if (!build_) {
            engine::Log::Error("LevelList: level {} of \"{}\" is gone and cannot be built again",
                               index, parent_->name);
            return nullptr;
        }
        level = build_(index, *parent_);
    }
    return level.get();
}

void LevelList::HideAll() const {
    for (const engine::NodeRef& level : built_)
        if (level) level->SetActive(false);
}

}  // namespace sugarloop
