/*
 * Keeps a camera on a group of targets. Each fixed step encloses the targets' boxes in one box,
 * takes its centre (held inside the limits if there are any), derives a goal position from it and
 * moves the camera towards that goal. The steps pass their results on through fields: the centre,
 * the aspect ratio, the field of view's tangent and the screen's edges are refreshed before the
 * position is computed from them. Start settles once whether limits apply and whether the camera
 * shake is driven from here.
 */
#include "game/camera/dg_advanced_cam_follow.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/required.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/render/camera.hpp"
#include "game/camera/dg_camera_shake.hpp"

namespace sugarloop {
namespace {

// Lower bound first, then upper bound, so an inverted range settles on the upper bound
// instead of being undefined.
float ClampRange(float v, float lo, float hi) {
    // With lo 3 and hi 1, a v of 0 becomes 3 and then 1. Such a range arises when the view is
    // larger than the limits.
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

engine::Vector3 Min(engine::Vector3 a, engine::Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
engine::Vector3 Max(engine::Vector3 a, engine::Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

}  // namespace

void dg_advancedCamFollow::Awake() {
    Instance = this;
}

// Enabling takes the instance back if another of these components claimed it in the meantime.
void dg_advancedCamFollow::OnEnable() {
    Instance = this;
}

engine::Camera* dg_advancedCamFollow::camera() const {
    // A copy of this component starts with its original's handle: it must be this node's.
    if (engine::Camera* own = ownCamera_.get(); own && &own->node() == &node()) return own;
    if (auto* own = node().GetComponent<engine::Camera>()) {
        ownCamera_ = own;
        return own;
    }
    // The main camera is not cached, so a camera added to this node later is picked up by the next
    // call.
    return engine::Camera::main(world());
}

// Caches the box per slot of the target list. The node's id is stored with it because a slot can
// come to hold a different target; a mismatch or a destroyed box leads to a new lookup. A target
// without a box is looked up again on each call.
engine::BoxVolume* dg_advancedCamFollow::TargetBox(size_t index, engine::Node& target) {
    if (targetBoxes_.size() <= index) targetBoxes_.resize(index + 1);
    TargetBoxRef& ref = targetBoxes_[index];
    if (ref.node == target.id())
        if (engine::BoxVolume* box = ref.box.get()) return box;
    // Components are only ever added after the others: while the box found lives, it stays the
    // first one.
    auto* box = target.GetComponent<engine::BoxVolume>();
    ref.node = target.id();
    ref.box = box;
    return box;
}

void dg_advancedCamFollow::Start() {
    calculateScreenLimits();
    UpdateAspectRatio();
    if (useLimits) {
        if (auto* box = node().GetComponent<engine::BoxVolume>()) {
            limits = box;
        } else {
            const char* msg =
                "Warning from dg_multipleCamFollow: if 'useLimits' is checked, Camera has to have "
                "a box "
                "collider defining the bounds";
            engine::Log::Warn("{} ({})", msg, node().name);
            engine::Log::Info("{} ({})", msg, node().name);
            // Without a box there is nothing to clamp against, so the centre is left unlimited
            // from here on.
            useLimits = false;
        }
    }
    shakeScript = node().GetComponent<dg_cameraShake>();
    manageCamShake = false;
    if (followTargetsCenter && shakeScript && shakeScript->enabled()) {
        // Decided only here: switching followTargetsCenter or the shake script on later does not
        // hand the shake over to FixedUpdate.
        manageCamShake = true;
        shakeScript->managedExternally = true;
    }
}

void dg_advancedCamFollow::UpdateAspectRatio() {
    engine::Camera* cam = camera();
    if (!engine::Required(cam, *this, "its camera")) return;
    aspectRatio = static_cast<float>(cam->pixelWidth()) / static_cast<float>(cam->pixelHeight());
    // The constant turns degrees into radians and the tangent is of half the angle: a field of
    // view of 60 gives tan 30°, about 0.577.
    tanFieldOfView = std::tan(cam->fieldOfView * 0.017453292f * 0.5f);
}

void dg_advancedCamFollow::calculateScreenLimits() {
    engine::Camera* cam = camera();
    if (!engine::Required(cam, *this, "its camera")) return;
    // The depth at which the plane z = 0 lies for a camera looking along +z: a camera at z = -10
    // gives 10.
    float d = -cam->node().position().z;
    engine::Vector3 a = cam->ScreenToWorldPoint({0.f, 0.f, d});
    engine::Vector3 b = cam->ScreenToWorldPoint(
        {static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight()), d});
    // The "up" edge is taken at pixel row 0 and the "down" edge at the full pixel height, so the
    // view's height is down minus up.
    screen_up = a.y;
    screen_left = a.x;
    screen_down = b.y;
    screen_right = b.x;
}

void dg_advancedCamFollow::CalculateCenterAndDistance() {
    UpdateAspectRatio();
    engine::Node* first = targets.size() > 0 ? targets[0].get() : nullptr;
    engine::Node* second = targets.size() > 1 ? targets[1].get() : nullptr;
    engine::Vector3 lo{}, hi{};
    if (!first && !second) {
        // This runs every fixed step, so the flag keeps the warning to a single line. With no
        // targets the centre is the origin, before any limits.
        if (!warningAlreadyShown) {
            engine::Log::Warn(
                "Warning: You should declare at least one target in the advancedCamFollow script "
                "({})",
                node().name);
            warningAlreadyShown = true;
        }
    } else {
        // A lost first target would leave nothing to seed from: the second one stands in.
        lo = hi = (first ? first : second)->position();
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        engine::Node* n = targets[i].get();
        if (!n) continue;
        engine::BoxVolume* box = TargetBox(i, *n);
        // A target without a box does not widen the bounds; its position counts only if it was the
        // seed above.
        if (!box) continue;
        engine::Bounds b = box->bounds();
        lo = Min(lo, b.min());
        hi = Max(hi, b.max());
    }
    // A constant, so the camera does not back away as the targets spread apart.
    greatestDistance = 1.f;
    center = (lo + hi) / 2.f;
    if (useLimits && limits) {
        // Measured again each time because the view's extent depends on where the camera now
        // stands.
        calculateScreenLimits();
        float w = screen_right - screen_left;
        float h = screen_down - screen_up;
        engine::Vector3 lc = limits->center();
        engine::Vector3 ls = limits->size();
        // The limits shrink by half the view on each side, so the view's edges stay inside: limits
        // 20 wide around 0 with a view 6 wide keep x between -7 and 7.
        center.x = ClampRange(center.x, lc.x - ls.x / 2.f + w / 2.f, lc.x + ls.x / 2.f - w / 2.f);
        center.y = ClampRange(center.y, lc.y - ls.y / 2.f + h / 2.f, lc.y + ls.y / 2.f - h / 2.f);
    }
}

void dg_advancedCamFollow::FixedUpdate() {
    CalculateCenterAndDistance();
    // At an aspect of 0.5625 and a field of view of 60 the first value is about 1.54, so a larger
    // minDistance decides.
    float dist = std::max(greatestDistance * 0.5f / aspectRatio / tanFieldOfView, minDistance);
    whereCameraShouldBe = {center.x + generalOffset.x, center.y + generalOffset.y,
                           center.z - dist + generalOffset.z};
    // Must come before the position is read below, so that y and z start at the goal and have no
    // distance left to cover.
    if (firstFrameWithoutDamping && isFirstFrame) node().SetPosition(whereCameraShouldBe);
    isFirstFrame = false;
    engine::Vector3 p = node().position();
    if (!followSideways) whereCameraShouldBe.x = 0.f;
    // A laziness of 4 covers a quarter of the remaining way per step: y going from 0 to 8 reaches
    // 2, then 3.5. Values from 0 to 1 give t = 1, straight to the goal.
    float t = std::clamp(1.f / laziness, 0.f, 1.f);
    node().SetRotation(engine::Quaternion::Euler(30.f, 0.f, 0.f));
    // Sideways the camera sits at t times the goal's x, not part of the way from where it is.
    node().SetPosition({whereCameraShouldBe.x * t, p.y + (whereCameraShouldBe.y - p.y) * t,
                        p.z + (whereCameraShouldBe.z - p.z) * t});
    // Replaces the fixed 30 degree tilt set above, and needs the new position to aim from.
    if (followTargetsCenter) node().LookAt(center);
    // Applied last, since the position and rotation written above would overwrite it.
    if (manageCamShake && shakeScript) shakeScript->ApplyShake();
}

}  // namespace sugarloop
