// Names and tags compared through locals bound to them.
#include "engine/core/node.hpp"

namespace front {

Part PartOf(const engine::Node& node, const engine::Node* parent) {
    const std::string& n = node.name;
    const std::string gate = parent ? parent->name : std::string();
    auto tag = node.tag;
    if (n == "Cream" || n == "Cream2") return Part::Cream;  // expect-finding
    if (has(gate, "Juice")) return Part::JuiceGate;         // expect-finding
    if (gate.find("Fry") == 0) return Part::FryGate;        // expect-finding
    if (tag != "Untagged") return Part::Tagged;             // expect-finding
    return Part::Plain;
}

}  // namespace front
