// A renderer that tells nodes apart by their names and tags.
#include "engine/core/node.hpp"

namespace front {

// The helper takes the name as a plain string, so at its calls below the comparison shows only in
// the arguments: a node's name beside a literal.
bool Contains(const std::string& s, const char* part);

Part PartOf(const engine::Node& node, const engine::Node* parent) {
    if (node.name == "Sprinkles") return Part::Sprinkles;                   // expect-finding
    if (node.name != "Frame") return Part::Decoration;                      // expect-finding
    // The literal stands on the left here, so a check that looks only for a name followed by an
    // operator would miss it.
    if ("Roof" == node.name) return Part::Roof;                             // expect-finding
    if (node.tag == "Thief") return Part::Thief;                            // expect-finding
    if (node.name() == "Blade") return Part::Blade;                         // expect-finding
    if (parent && parent->parent()->name == "LevelMenu") return Part::Bar;  // expect-finding
    if (Contains(parent->name, "Dounut")) return Part::Donut;               // expect-finding
    if (Contains(node.parent()->name, "Gate_")) return Part::Curtain;       // expect-finding
    if (node.name.find("Heart") != std::string::npos) return Part::Heart;   // expect-finding
    if (node.name.starts_with("Edge")) return Part::Kerb;                   // expect-finding
    if (node.CompareTag("Obstacle")) return Part::Blade;                    // expect-finding
    // No name member is read here: the literal goes into the lookup, and the condition tests
    // whether a node came back.
    if (const engine::Node* bar = node.Find("Bar")) return Part::Bar;       // expect-finding
    if (world.FindWithTag("Player")) return Part::Head;                     // expect-finding
    return Part::Plain;
}

}  // namespace front
