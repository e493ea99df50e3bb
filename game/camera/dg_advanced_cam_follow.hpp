#pragma once
// camera/: the follow camera and its shake, at the bottom of the game's folders: the gameplay
// sets the camera's presets and switches, and the camera reads nothing back.
//
// The follow camera: glides each physics tick to a point behind and above the nodes it frames,
// optionally aims at them and then applies the camera shake itself.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "game/state/game_constants.hpp"

namespace engine {
class BoxVolume;
class Camera;
}  // namespace engine

namespace sugarloop {

class dg_cameraShake;

class dg_advancedCamFollow : public engine::Behaviour<dg_advancedCamFollow> {
  public:
    // The follow camera created or activated last.
    static inline InstanceOf<dg_advancedCamFollow> Instance;

    bool endView = false;  // the finish is being shown
    // Nodes to frame; at least two entries (entries 0 and 1 are assigned by the gameplay).
    std::vector<engine::NodeRef> targets = std::vector<engine::NodeRef>(2);
    float laziness = 10.f;
    float minDistance = 10.f;
    bool useLimits = false;
    bool followTargetsCenter = true;
    float margin = 1.2f;
    bool firstFrameWithoutDamping = true;
    bool isFirstFrame = true;
    bool manageCamShake = false;
    engine::Vector3 generalOffset{};
    // Follow the head sideways too (the remote "Move_Camera" switch, set at every level set-up).
    bool followSideways = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override {}

    void CalculateCenterAndDistance();
    void UpdateAspectRatio();
    void calculateScreenLimits();

    // Read-outs of the last computation.
    engine::Vector3 framingCenter() const { return center; }
    float framingSize() const { return greatestDistance; }
    engine::Vector3 goal() const { return whereCameraShouldBe; }
    float currentAspectRatio() const { return aspectRatio; }
    float currentTanFieldOfView() const { return tanFieldOfView; }

  private:
    engine::Camera* camera() const;
    // The first box volume of a target, looked up again only when the target or its box changed.
    engine::BoxVolume* TargetBox(size_t index, engine::Node& target);

    engine::Vector3 offset{};
    float greatestDistance = 1.f;
    engine::Vector3 center{};
    engine::Handle<engine::BoxVolume> limits;
    float screen_up = 0.f;
    float screen_down = 0.f;
    float screen_left = 0.f;
    float screen_right = 0.f;
    engine::Vector3 whereCameraShouldBe{};
    float aspectRatio = 1.f;
    float tanFieldOfView = 1.f;
    engine::Handle<dg_cameraShake> shakeScript;
    bool warningAlreadyShown = false;
    // Lookups kept from step to step: the camera on this node, each target's box.
    mutable engine::Handle<engine::Camera> ownCamera_;
    struct TargetBoxRef {
        uint64_t node = 0;
        engine::Handle<engine::BoxVolume> box;
    };
    std::vector<TargetBoxRef> targetBoxes_;
};

}  // namespace sugarloop
