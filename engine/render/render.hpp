#pragma once
// Every render-data component in one include.
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/matrix4.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/render/trail_renderer.hpp"
