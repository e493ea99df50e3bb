#pragma once
// render/: render data only: cameras, lights, materials, mesh, trail and skinned-mesh renderers,
// particle effects and the screen size. The engine holds what is to be drawn; front/ draws it,
// and a headless run draws nothing and plays the same.
//
// Every render-data component in one include.
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/matrix4.hpp"
#include "engine/render/mesh_look.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/render/trail_renderer.hpp"
