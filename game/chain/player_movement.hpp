#pragma once
// Moves the head: forward during a run, within the track's width, back to cruising speed,
// over "Drop" gaps, back after a cut; starts the run; the back key opens the exit panel.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

namespace sugarloop {

class PlayerMovement : public engine::Behaviour<PlayerMovement> {
  public:
    engine::Vector3 startingPos{0, 0, 0};
    float xLimit = 5.f;
    float playerSpeed = 20.f;
    float bodySpeed = 20.f;
    int steerSpeed = 1000;
    float steerSensitivity = 20.f;
    bool jump = false;
    bool moveBack = false;
    float jumpSpeed = 5.f;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

  private:
    // The start panel's trigger for runs after the first one in the process (see Update).
    bool wasWaiting_ = false;
    engine::Vector3 waitingPos_{};
};

}  // namespace sugarloop
