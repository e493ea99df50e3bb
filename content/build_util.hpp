/*
 * Creates positioned nodes and attaches primitive meshes, box volumes and rigid bodies to them.
 * Child is the base step, and Mesh builds on it by adding scale and a renderer, while the Add
 * functions work on a node the caller already has. Fields are set only after a component is
 * attached, and the gameplay scene fills roots that stay inactive until wiring is done.
 */
#pragma once
// Small helpers for building node trees by hand.
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace sugarloop::content {

// A child node at a local position.
inline engine::Node* Child(engine::World& w, engine::Node* parent, std::string name,
                           engine::Vector3 pos = {}) {
    // The parent may be null: the gameplay scene makes DonutTop that way, through Mesh.
    engine::Node* n = w.CreateNode(std::move(name), parent);
    n->SetLocalPosition(pos);
    return n;
}

// A child that shows a primitive: local position and scale, one material.
inline engine::Node* Mesh(engine::World& w, engine::Node* parent, std::string name,
                          engine::PrimitiveType shape, engine::Vector3 pos, engine::Vector3 scale,
                          engine::MaterialPtr material) {
    engine::Node* n = Child(w, parent, std::move(name), pos);
    n->SetLocalScale(scale);
    n->AddComponent<engine::MeshRenderer>(shape, std::move(material));
    return n;
}

// Leaves the node's position and scale alone, unlike Mesh, and returns the renderer instead of the
// node.
inline engine::MeshRenderer* AddMesh(engine::Node* n, engine::PrimitiveType shape,
                                     engine::MaterialPtr material) {
    return n->AddComponent<engine::MeshRenderer>(shape, std::move(material));
}

// Makes a trigger unless the last argument is false.
inline engine::BoxVolume* AddVolume(engine::Node* n, engine::Vector3 size,
                                    engine::Vector3 center = {}, bool trigger = true) {
    auto* v = n->AddComponent<engine::BoxVolume>();
    v->SetSize(size);
    v->SetCenter(center);
    v->isTrigger = trigger;
    return v;
}

inline engine::Rigidbody* AddBody(engine::Node* n, bool kinematic = true, bool gravity = true) {
    auto* b = n->AddComponent<engine::Rigidbody>();
    b->isKinematic = kinematic;
    b->useGravity = gravity;
    return b;
}

}  // namespace sugarloop::content
