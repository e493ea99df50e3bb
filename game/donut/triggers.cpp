// The decoration gates: each hands the entering segment to the decoration it stands for.
#include "engine/anim/animator.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/tween/tween.hpp"
#include "game/donut/snake_body.hpp"
#include "game/donut/trigger_cream.hpp"
#include "game/donut/trigger_fry.hpp"
#include "game/donut/trigger_juice.hpp"
#include "game/donut/trigger_plate.hpp"
#include "game/donut/trigger_shape_change.hpp"
#include "game/donut/trigger_toppings.hpp"

namespace sugarloop {

namespace {

// Gives null both for an empty reference and for a node without a SnakeBody. The gates below
// return on null before they touch the donut or play an effect.
SnakeBody* BodyOf(const engine::NodeRef& obj) {
    return obj ? obj->GetComponent<SnakeBody>() : nullptr;
}

}  // namespace

void TriggerJuice::AddLayer(engine::NodeRef obj) {
    SnakeBody* body = BodyOf(obj);
    if (!body) return;
    // Values other than 5 and 3, the default 0 among them, leave the donut unchanged.
    if (childIndex == 5)
        body->AddTopJuice(materialIndex);
    else if (childIndex == 3)
        body->AddBottomJuice(materialIndex);
}

void TriggerCream::AddLayer(engine::NodeRef obj) {
    SnakeBody* body = BodyOf(obj);
    if (!body) return;
    (void)materialPinkIndex;
    body->AddCreamPink(creamIndex, materialYellowIndex);
}

void TriggerToppings::AddLayer(engine::NodeRef obj) {
    SnakeBody* body = BodyOf(obj);
    if (!body) return;
    // One gate adds one topping per call, and a gate left at its default of 1 adds bunties.
    switch (childIndex) {
        case 1:
            body->AddBunties();
            break;
        case 2:
            body->AddNuts();
            break;
        case 3:
            body->AddStrawberry();
            break;
        case 4:
            body->AddSprinkles();
            break;
        case 5:
            body->AddCherry();
            break;
        case 6:
            body->AddKivi();
            break;
        case 7:
            body->AddPine();
            break;
        // A number outside 1 to 7 adds nothing and reports nothing.
        default:
            break;
    }
}

void TriggerFry::AddLayer(engine::NodeRef obj) {
    SnakeBody* body = BodyOf(obj);
    if (!body) return;
    body->Fry();
    // Fry returns no result, so the smoke plays for each donut that enters, whether or not Fry
    // changed it.
    if (SmokeBurst) SmokeBurst->Play();
}

void TriggerPlate::AddLayer(engine::NodeRef obj) {
    SnakeBody* body = BodyOf(obj);
    if (!body) return;
    // The strength is on y alone, so the plates bounce up and down without sliding sideways.
    if (Plates) engine::Tween::ShakePosition(Plates.get(), {0.f, 0.4f, 0.f}, 0.2f);
    if (plateAnim) plateAnim->SetTrigger("Plate");
    body->AddPlate();
}

void TriggerShapeChange::AddLayer(engine::NodeRef obj) {
    SnakeBody* body = BodyOf(obj);
    if (!body) return;
    // The segment is replaced by ChangeShape; its node stays readable until the frame ends.
    const engine::Vector3 where = obj->position();
    // The position is copied before this call because the old segment is given up here, and the
    // effect below has to appear where it stood.
    body->ChangeShape(shapeIndex);
    if (shapeParticle) {
        // The gate's single effect is moved to each donut in turn before it plays.
        shapeParticle->node().SetPosition(where);
        shapeParticle->Play();
    }
}

}  // namespace sugarloop
