// A renderer that reads what a node looks like from the data on it; names only in comments
// (node.name == "Sprinkles"), in texts it draws and in lookups of its own tables.
#include "engine/core/node.hpp"

namespace front {

Part PartOf(const engine::MeshRenderer& mr, const engine::Camera& camera) {
    const engine::MeshLook& look = mr.look;
    if (look.model == engine::MeshModel::Sprinkles) return Part::Sprinkles;
    /* if (mr.node().name == "Frame") return Part::Frame; */
    if (camera.node().CompareTag(engine::kMainCameraTag)) Log("the main camera");
    const std::string label = "node.name == \"Roof\"";
    std::string_view name = text.substr(1);
    if (name == "b" || name.starts_with("color")) Markup(name);  // a text's own markup
    if (clips_.find(clip.name) != clips_.end()) Play(clip.name);
    if (Node* b = world.Find(kDemoButtonName)) Press(b);
    const char* shader = R"(if (v.name == "x") discard;)";
    Log("{} drawn", mr.node().name);
    return look.decoration ? Part::Decoration : Part::Plain;
}

}  // namespace front
