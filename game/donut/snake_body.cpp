// A donut's set-up on activation, its re-decoration after a shape change, and its decorations.
#include "game/donut/snake_body.hpp"

#include "engine/core/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/tween/tween.hpp"
#include "game/donut/decoration_prices.hpp"
#include "game/donut/donut_chain.hpp"
#include "game/donut/donut_feedback.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

using namespace donut_feedback;
using engine::HapticKind;
using engine::Vector3;

namespace {

constexpr Vector3 kPunch{0.4f, 0.4f, 0.4f};
constexpr float kPunchTime = 0.5f;

void TurnOnce(engine::Node& n) {
    engine::Tween::RotateTurns(&n, {0.f, 1.f, 0.f}, 1.f);
}

void SetHeight(engine::Node& n, float y) {
    Vector3 p = n.position();
    p.y = y;
    n.SetPosition(p);
}

}  // namespace

// Reads which decorations are visible, writes them into the donut's record, and then applies that
// record through InitializeReplace.
void SnakeBody::OnEnable() {
    Player = world().FindObjectOfType<DonutChain>();

    // Only nodes named "Dounut" have their flags read again; others keep what the fields held. The
    // plate is hidden here, and its flag is not taken from the scene like the rest.
    if (Contains(node().name, "Dounut")) {
        bottomJuice = ActiveInHierarchy(m_bottom_juice);
        topJuice = ActiveInHierarchy(m_top_juice);
        chocobar = ActiveInHierarchy(m_chocobar);
        strawberry = ActiveInHierarchy(m_strawberry);
        redCream = ActiveInHierarchy(m_cream);
        bunties = ActiveInHierarchy(m_bunties);
        sprinkles = ActiveInHierarchy(m_sprinkles);
        cherry = ActiveInHierarchy(m_cherry);
        banana = ActiveInHierarchy(m_banana);
        pine = ActiveInHierarchy(m_pine);
        frame = ActiveInHierarchy(m_frame);
        SetActive(donutPlate, false);
    }
    // Some fields and flags go by different names: chocobar fills hasNuts, redCream fills
    // hasStrawberryCream, and banana also stands for the kivi.
    const DonutLayer seen{.hasBottomJuice = bottomJuice,
                          .hasTopJuice = topJuice,
                          .hasNuts = chocobar,
                          .hasStrawberry = strawberry,
                          .hasStrawberryCream = redCream,
                          .hasBunties = bunties,
                          .hasSprinkles = sprinkles,
                          .hasCherry = cherry,
                          .hasBanana = banana,
                          .hasPine = pine,
                          .hasPlate = plate};
    // A record only this donut holds is filled in place; one shared with another donut (or
    // kept by a reader) stays as it is.
    if (donutLayer && donutLayer.use_count() == 1)
        *donutLayer = seen;
    else
        donutLayer = std::make_shared<DonutLayer>(seen);
    InitializeReplace();
}

// Makes sure this donut is the sole holder of a record, which is the condition for OnEnable to
// reuse it. A record shared with another donut is let go, not cleared.
void SnakeBody::PrepareRecord() {
    if (!donutLayer || donutLayer.use_count() > 1) donutLayer = std::make_shared<DonutLayer>();
}

// Makes the visible parts match the record; dough and other nodes are skipped. Afterwards every
// direct child that is visible adds 1 to m_price, so four visible children add 4. The amount is
// added to the price, not set, so each call counts again.
void SnakeBody::InitializeReplace() {
    const std::string& name = node().name;
    if (!Contains(name, "Dounut") || Contains(name, "Dough")) return;
    // A donut that never got a record is treated as undecorated, and the parts below are hidden.
    if (!donutLayer) donutLayer = std::make_shared<DonutLayer>();
    const DonutLayer& l = *donutLayer;

    SetActive(m_bunties, l.hasBunties);
    SetActive(m_chocobar, l.hasNuts);
    SetActive(m_strawberry, l.hasStrawberry);
    // Either juice flag shows both juice parts.
    SetActive(m_bottom_juice, l.hasBottomJuice || l.hasTopJuice);
    SetActive(m_top_juice, l.hasBottomJuice || l.hasTopJuice);
    SetActive(donutPlate, l.hasPlate);
    SetActive(m_cream, l.hasStrawberryCream);
    SetActive(m_sprinkles, l.hasSprinkles);
    SetActive(m_cherry, l.hasCherry);
    SetActive(m_banana, l.hasBanana);
    SetActive(m_pine, l.hasPine);

    // Every visible child counts, decoration or not.
    for (engine::Node* child : node().children())
        if (child->activeInHierarchy()) m_price += 1;
}

void SnakeBody::ResetScale(engine::NodeRef objTemp) {
    if (objTemp) objTemp->SetLocalScale(Vector3::one());
}

engine::Routine SnakeBody::DestroyPart(engine::NodeRef tempObj) {
    co_await engine::WaitSeconds{1.f};
    // The node may have been destroyed during the wait, so the reference is tested again before
    // use.
    if (tempObj) engine::Destroy(tempObj.get());
}

// Searches again whenever the reference is empty, so a donut enabled before the chain existed
// still finds it. Callers must handle null.
DonutChain* SnakeBody::Controller() {
    if (!Player) Player = world().FindObjectOfType<DonutChain>();
    return Player.get();
}

// Gives -1 both without a chain and when the chain does not hold this node.
int SnakeBody::IndexInChain() {
    DonutChain* p = Controller();
    return p ? p->IndexOf(&node()) : -1;
}

// Books a decoration in the donut's price and in the run money, which can differ: with a
// scoreToAdd of 3, a strawberry adds 2 to the price and 1 + 3 = 4 to the money. Both are booked
// even without a chain; only the popup and the score display need one.
void SnakeBody::PriceStep(Decoration decoration) {
    const int cashStep = CashStep(decoration);
    m_price += PriceOf(decoration).price;
    RunMoney += cashStep;
    if (DonutChain* p = Controller()) {
        p->ItemPricePopup(cashStep);
        p->UpdateScore(RunMoney);
    }
}

void SnakeBody::Slow(int speed) {
    if (DonutChain* p = Controller()) p->SlowSpeed(speed);
}

// ---- Toppings -------------------------------------------------------------------------------

void SnakeBody::Topping(bool DonutLayer::*flag, const engine::NodeRef& shown, Decoration decoration,
                        bool turnFirst) {
    // With turnFirst the donut spins even if the topping is then refused; otherwise it spins only
    // when the topping is applied.
    if (turnFirst) TurnOnce(node());
    if (!donutLayer) donutLayer = std::make_shared<DonutLayer>();
    // A topping needs a filled donut and is given once per record, so a second gate of the same
    // kind neither slows the chain nor pays.
    if ((*donutLayer).*flag || !is_filled) return;
    Slow(12);
    (*donutLayer).*flag = true;
    if (!turnFirst) TurnOnce(node());
    Haptic(HapticKind::RigidImpact);
    PlaySound(SoundKey::s_stackAdd);
    SetActive(shown, true);
    engine::Tween::PunchScale(&node(), kPunch, kPunchTime);
    PriceStep(decoration);
    once_gate = true;
}

void SnakeBody::AddCherry() {
    Topping(&DonutLayer::hasCherry, m_cherry, Decoration::Cherry, false);
}
void SnakeBody::AddPine() {
    Topping(&DonutLayer::hasPine, m_pine, Decoration::Pine, false);
}
// Kivi has no flag or part of its own: it uses those of the banana, so a donut recorded with one
// cannot get the other.
void SnakeBody::AddKivi() {
    Topping(&DonutLayer::hasBanana, m_banana, Decoration::Kivi, false);
}
void SnakeBody::AddBunties() {
    Topping(&DonutLayer::hasBunties, m_bunties, Decoration::Bunties, false);
}
// The one topping that asks for the spin first, so the donut turns at every call.
void SnakeBody::AddNuts() {
    Topping(&DonutLayer::hasNuts, m_chocobar, Decoration::Nuts, true);
}
void SnakeBody::AddStrawberry() {
    Topping(&DonutLayer::hasStrawberry, m_strawberry, Decoration::Strawberry, false);
}

// Does not go through Topping: the donut need not be filled and the chain is not slowed. The
// repeat check covers only nodes named "Dough".
void SnakeBody::AddSprinkles() {
    if (!donutLayer) donutLayer = std::make_shared<DonutLayer>();
    if (donutLayer->hasSprinkles && Contains(node().name, "Dough")) return;
    donutLayer->hasSprinkles = true;
    Haptic(HapticKind::RigidImpact);
    PlaySound(SoundKey::s_stackAdd);
    SetActive(m_sprinkles, true);
    engine::Tween::PunchScale(&node(), kPunch, kPunchTime);
    PriceStep(Decoration::Sprinkles);
    once_gate = true;
}

// ---- Juice and cream ------------------------------------------------------------------------

void SnakeBody::Juice(int matIndex, bool top) {
    Haptic(HapticKind::RigidImpact);
    // A gate pointing at a material the scene lacks still fills the donut, just without colour.
    std::shared_ptr<engine::Material> mat = DonutMaterial(matIndex);
    // The burst plays whether or not the juice applies, and keeps its earlier colour when there is
    // no material.
    if (engine::ParticleEffect* burst = juiceParticle.get()) {
        if (mat) burst->startColor = mat->color;
        burst->Play();
    }
    if (!donutLayer) donutLayer = std::make_shared<DonutLayer>();
    // The steps build on each other: bottom juice needs an unfilled donut, Fry needs that juice,
    // and top juice needs the fried donut. A juice out of turn still gives haptics, burst and
    // punch, but no slowdown, record or money.
    const bool applies =
        top ? (!donutLayer->hasTopJuice && is_baked) : (!donutLayer->hasBottomJuice && !is_filled);
    if (applies) {
        Slow(17);
        if (top)
            donutLayer->hasTopJuice = true;
        else
            donutLayer->hasBottomJuice = true;
        PlaySound(SoundKey::s_stackAdd);
        SetActive(top ? m_top_juice : m_bottom_juice, true);
        engine::MeshRenderer* mesh = (top ? m_top_mesh : m_bottom_mesh).get();
        if (mesh && mat) mesh->SetMaterial(mat);
        // Filling is what opens the way for the toppings, the cream and Fry.
        if (!top) is_filled = true;
        PriceStep(top ? Decoration::TopJuice : Decoration::BottomJuice);
    }
    once_gate = true;
    engine::Tween::PunchScale(&node(), kPunch, kPunchTime);
}

void SnakeBody::AddBottomJuice(int matIndex) {
    Juice(matIndex, false);
}
void SnakeBody::AddTopJuice(int matIndex) {
    Juice(matIndex, true);
}

// Cream needs a filled donut; an unfilled one only gets the haptic and the punch. There is no
// check for cream already present, so each call on a filled donut pays.
void SnakeBody::AddCreamPink(int pinkIndex, int yellowIndex) {
    (void)yellowIndex;  // the yellow cream was never made
    Haptic(HapticKind::RigidImpact);
    if (is_filled) {
        TurnOnce(node());
        PlaySound(SoundKey::s_stackAdd);
        Slow(12);
        // Three cream parts share one flag in the record, which does not say which was chosen;
        // InitializeReplace shows m_cream for it. Another index shows no part but is still
        // recorded and paid.
        switch (pinkIndex) {
            case 3:
                SetActive(m_cream3, true);
                break;
            case 2:
                SetActive(m_cream2, true);
                break;
            case 1:
                SetActive(m_cream, true);
                break;
            default:
                break;
        }
        if (!donutLayer) donutLayer = std::make_shared<DonutLayer>();
        donutLayer->hasStrawberryCream = true;
        PriceStep(Decoration::Cream);
    }
    once_gate = true;
    engine::Tween::PunchScale(&node(), kPunch, kPunchTime);
}

// ---- Frying, plate, shape -------------------------------------------------------------------

void SnakeBody::Fry() {
    Slow(17);
    Haptic(HapticKind::Warning);
    if (!donutLayer) donutLayer = std::make_shared<DonutLayer>();
    // Frying works once, on a donut with bottom juice; is_baked then blocks a repeat. The slowdown
    // and the haptic above, and the shake below, happen either way.
    if (donutLayer->hasBottomJuice && !is_baked && is_filled) {
        PlaySound(SoundKey::s_fry);
        PriceStep(Decoration::Fry);
        // Leaving the gate lifts it back to the chain's height.
        SetHeight(node(), 0.2f);
        // Also read by Juice, which from now on accepts the top juice, and by ReplaceObject, which
        // passes it on to a new shape.
        is_baked = true;
        if (engine::MeshRenderer* mesh = m_bottom_mesh.get())
            if (std::shared_ptr<engine::Material> fried = DonutMaterial(1))
                mesh->SetMaterial(fried);
        SetActive(m_frame, false);
    }
    once_gate = true;
    engine::Tween::ShakeScale(&node(), kPunch, kPunchTime);
}

// Has no precondition and no repeat check, so every call adds the plate's price and money.
void SnakeBody::AddPlate() {
    Slow(17);
    Haptic(HapticKind::RigidImpact);
    PlaySound(SoundKey::s_stackAdd);
    PriceStep(Decoration::Plate);
    SetActive(donutPlate, true);
    if (!donutLayer) donutLayer = std::make_shared<DonutLayer>();
    donutLayer->hasPlate = true;
}

void SnakeBody::ChangeShape(int shapeIndex) {
    Slow(17);
    Haptic(HapticKind::Warning);
    PlaySound(SoundKey::s_stackAdd);
    // Booked before the swap, while this segment is still the one in the chain.
    PriceStep(Decoration::ShapeChange);
    // ReplaceObject marks this node for destruction at the end of the frame, so the line after it
    // may still write to this object. The new segment gets its own once_gate there, which this one
    // does not reach.
    if (DonutChain* p = Controller()) p->ReplaceObject(IndexInChain(), shapeIndex);
    once_gate = true;
}

}  // namespace sugarloop
