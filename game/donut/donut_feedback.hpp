#pragma once
// Small helpers the donut components share, on top of the common feedback helpers.
#include <memory>

#include "game/flow/feedback.hpp"

namespace engine {
class Material;
}

namespace sugarloop {

namespace donut_feedback {

using namespace feedback;

// GameManager's donut material at `index`, or null (and a log line) when the gate asks for one
// the scene does not have.
std::shared_ptr<engine::Material> DonutMaterial(int index);

inline bool ActiveInHierarchy(const engine::NodeRef& n) { return n && n->activeInHierarchy(); }

}  // namespace donut_feedback
}  // namespace sugarloop
