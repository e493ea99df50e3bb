/*
 * Launch takes an icon from the pool that Prepare filled, or copies the template when the pool
 * yields none, and LandAll returns the icons to that pool.
 */
#include "game/screens/flying_icons.hpp"

namespace sugarloop {

void FlyingIcons::Prepare(engine::World& w, const engine::Node& original, size_t count,
                          std::initializer_list<engine::Node*> parents) {
    copies_.Prepare(w, original, count, "FlyingIcons");
    for (engine::Node* parent : parents)
        if (parent) parent->ReserveChildren(parent->children().size() + count);
}

engine::Node* FlyingIcons::Launch(engine::World& w, const engine::Node& original,
                                  engine::Node* parent, engine::Vector3 at) {
    engine::Node* icon = copies_.Take(original, parent);
    if (!icon) icon = w.Instantiate(original, parent);
    icon->SetPosition(at);
    icon->SetRotation(engine::Quaternion::identity());
    icon->SetLocalScale(engine::Vector3::one());
    // Activation comes last, so an icon turns active already in its new place.
    icon->SetActive(original.activeSelf());
    return icon;
}

void FlyingIcons::LandAll(std::vector<engine::NodeRef>& icons) {
    // Icons whose node is gone are skipped; clearing the list keeps a second landing from
    // returning any twice.
    for (engine::NodeRef& icon : icons)
        if (icon) copies_.GiveBack(icon.get());
    icons.clear();
}

}  // namespace sugarloop
