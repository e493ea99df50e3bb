#include "content/templates.hpp"

#include <string>

#include "content/animations.hpp"
#include "content/block_stack.hpp"
#include "content/build_util.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget_look.hpp"
#include "game/chain/pickup_movement.hpp"
#include "game/donut/rotate_model.hpp"
#include "game/donut/snake_body.hpp"
#include "game/donut/trigger_cream.hpp"
#include "game/donut/trigger_fry.hpp"
#include "game/donut/trigger_juice.hpp"
#include "game/donut/trigger_plate.hpp"
#include "game/donut/trigger_shape_change.hpp"
#include "game/donut/trigger_toppings.hpp"
#include "game/donut/unicorn_script.hpp"

namespace sugarloop::content {

using engine::Color;
using engine::MaterialPtr;
using engine::Node;
using engine::PrimitiveType;
using engine::Vector3;
using engine::World;

namespace {

// Returns the component so that the caller can keep it or set more on it, as BuildUnicorn does
// with playOnAwake and BuildCake with loop.
engine::ParticleEffect* AddParticles(Node* n, Color color, int count, float duration = 0.4f) {
    auto* p = n->AddComponent<engine::ParticleEffect>();
    p->startColor = color;
    p->burstCount = count;
    p->duration = duration;
    return p;
}

// How the window dresses the mesh on n.
engine::MeshLook& LookOf(Node* n) {
    return n->GetComponent<engine::MeshRenderer>()->look;
}

// The text gets a node of its own, which takes up a child index in the parent: in GateFrame the
// label becomes child 3.
engine::WorldText* AddLabel(World& w, Node* parent, std::string name, std::string text, Vector3 pos,
                            float size) {
    Node* n = Child(w, parent, std::move(name), pos);
    auto* t = n->AddComponent<engine::WorldText>();
    t->text = std::move(text);
    t->size = size;
    return t;
}

// A donut: the root shows the dough and carries the segment, its trigger volume and its body;
// the thirteen children of DonutChild show the decorations. The frame and the juice layers
// follow the dough's outline.
Node* BuildDonut(World& w, const Palette& p, std::string_view name, PrimitiveType shape,
                 MaterialPtr dough, engine::MeshOutline outline) {
    using engine::MeshModel;
    Node* d = w.CreateTemplate(std::string(name));
    AddMesh(d, shape, dough)->look = {.model = MeshModel::Donut, .outline = outline};
    auto* body = d->AddComponent<SnakeBody>();
    AddVolume(d, {1.5f, 1.f, 1.5f});
    AddBody(d, true, true);

    const PrimitiveType T = PrimitiveType::Torus, S = PrimitiveType::Sphere,
                        C = PrimitiveType::Cylinder, B = PrimitiveType::Box;
    body->m_frame = Mesh(w, d, "Frame", T, {0, 0.12f, 0}, {1.05f, 0.35f, 1.05f}, p.frame);
    LookOf(body->m_frame.get()).outline = outline;
    Node* plate = Mesh(w, d, "Plate", C, {0, -0.3f, 0}, {1.6f, 0.08f, 1.6f}, p.plate);
    LookOf(plate) = {.model = MeshModel::Plate, .decoration = true};
    plate->SetActive(false);
    body->donutPlate = plate;
    Node* cream = Mesh(w, d, "Cream", S, {0, 0.35f, 0}, {0.55f, 0.35f, 0.55f}, p.cream);
    LookOf(cream) = {.model = MeshModel::Cream, .decoration = true};
    cream->SetActive(false);
    body->m_cream = cream;

    Node* juice = Child(w, d, "Juice");
    body->juiceParticle = AddParticles(juice, Color::white(), 12);
    // The juice coats the whole dough, so a filled donut changes colour from any side; the glaze
    // sits over it as a thick top coat.
    Node* bottom =
        Mesh(w, juice, "BottomJuice", T, {0, 0.f, 0}, {1.07f, 1.18f, 1.07f}, p.donutMaterials[2]);
    LookOf(bottom) = {.outline = outline, .decoration = true};
    bottom->SetActive(false);
    body->m_bottom_juice = bottom;
    body->m_bottom_mesh = bottom->GetComponent<engine::MeshRenderer>();
    Node* top =
        Mesh(w, juice, "TopJuice", T, {0, 0.09f, 0}, {1.1f, 0.8f, 1.1f}, p.donutMaterials[0]);
    LookOf(top) = {.outline = outline, .decoration = true};
    top->SetActive(false);
    body->m_top_juice = top;
    body->m_top_mesh = top->GetComponent<engine::MeshRenderer>();

    struct Deco {
        const char* name;
        PrimitiveType shape;
        Vector3 pos, scale;
        MaterialPtr mat;
        engine::NodeRef SnakeBody::*slot;
        MeshModel model;
    };
    using enum engine::MeshModel;
    const Deco decos[] = {
        {"Cream2", S, {0, 0.35f, 0}, {0.55f, 0.35f, 0.55f}, p.cream2, &SnakeBody::m_cream2, Cream},
        {"Cream3", S, {0, 0.35f, 0}, {0.55f, 0.35f, 0.55f}, p.cream3, &SnakeBody::m_cream3, Cream},
        {"Bunties",
         S,
         {0.25f, 0.3f, 0.1f},
         {0.18f, 0.18f, 0.18f},
         p.bunties,
         &SnakeBody::m_bunties,
         Bunties},
        {"Chocobar",
         B,
         {-0.2f, 0.32f, 0},
         {0.45f, 0.08f, 0.12f},
         p.chocobar,
         &SnakeBody::m_chocobar,
         Chocobar},
        {"Strawberry",
         S,
         {0, 0.4f, 0.25f},
         {0.25f, 0.25f, 0.25f},
         p.strawberry,
         &SnakeBody::m_strawberry,
         Strawberry},
        {"Sprinkles",
         C,
         {0, 0.3f, 0},
         {0.9f, 0.03f, 0.9f},
         p.sprinkles,
         &SnakeBody::m_sprinkles,
         Sprinkles},
        {"Cherry", S, {0, 0.55f, 0}, {0.22f, 0.22f, 0.22f}, p.cherry, &SnakeBody::m_cherry, Cherry},
        {"Banana",
         C,
         {0.25f, 0.32f, -0.2f},
         {0.25f, 0.05f, 0.25f},
         p.banana,
         &SnakeBody::m_banana,
         Kiwi},
        {"Pine", B, {-0.25f, 0.34f, -0.2f}, {0.22f, 0.1f, 0.22f}, p.pine, &SnakeBody::m_pine, Pine},
    };
    for (const Deco& deco : decos) {
        Node* n = Mesh(w, d, deco.name, deco.shape, deco.pos, deco.scale, deco.mat);
        LookOf(n) = {.model = deco.model, .decoration = true};
        n->SetActive(false);
        body->*deco.slot = n;
    }
    return d;
}

Node* BuildPopup(World& w) {
    Node* n = w.CreateTemplate("PricePopup");
    auto* r = n->AddComponent<engine::RectPosition>();
    r->sizeDelta = {4, 1.2f};
    n->AddComponent<engine::WidgetLook>()->style = engine::WidgetStyle::FloatingPopup;
    Node* label = Child(w, n, "Text");
    auto* lr = label->AddComponent<engine::RectPosition>();
    lr->sizeDelta = {4, 1.2f};
    auto* t = label->AddComponent<engine::Text>();
    t->fontSize = 1;
    t->bold = true;
    t->text = "+$0";
    return n;
}

// One band of the finish's multiplier column. Its size comes from the column it is put in (the
// finish code gives it its scale); the window lights the band reached last.
Node* BuildMultiplierBlock(World& w, const Palette& p) {
    Node* n = w.CreateTemplate("MultiplierBlock");
    AddMesh(n, PrimitiveType::Box, p.blockColors[0])->look.model =
        engine::MeshModel::MultiplierBand;
    AddLabel(w, n, "Label", "10x", {0, 0, -0.6f}, 1.f);
    return n;
}

Node* BuildFloor(World& w, const Palette& p) {
    Node* n = w.CreateTemplate("Floor");
    AddMesh(n, PrimitiveType::Box, p.floor)->look.model = engine::MeshModel::Track;
    // Only its bounds are read (the track's length); it takes no part in contacts.
    AddVolume(n, {1, 1, 1}, {}, false)->SetEnabled(false);
    return n;
}

// The volume sits on the root and the spin on the bill below it, so the pickup box keeps its
// direction while the bill turns.
Node* BuildCash(World& w, const Palette& p) {
    Node* n = w.CreateTemplate("Cash");
    n->tag = "Cash";
    AddVolume(n, {1.4f, 1.5f, 1.4f}, {0, 0.5f, 0});
    Node* bill = Mesh(w, n, "Bill", PrimitiveType::Box, {0, 0.5f, 0}, {1.f, 0.12f, 0.6f}, p.cash);
    auto* spin = bill->AddComponent<RotateModel>();
    spin->rotaionAngles = {0, 1, 0};
    spin->speed = 90;
    return n;
}

Node* BuildMagnet(World& w, const Palette& p) {
    Node* n = w.CreateTemplate("MagnetPickup");
    n->tag = "Magnet";
    AddVolume(n, {1.6f, 2.f, 1.6f}, {0, 0.8f, 0});
    Node* u =
        Mesh(w, n, "Horseshoe", PrimitiveType::Torus, {0, 0.9f, 0}, {1.f, 1.f, 0.4f}, p.magnet);
    LookOf(u) = {.model = engine::MeshModel::Magnet, .outline = engine::MeshOutline::Horseshoe};
    auto* spin = u->AddComponent<RotateModel>();
    spin->rotaionAngles = {0, 1, 0};
    spin->speed = 120;
    LookOf(
        Mesh(w, n, "Shadow", PrimitiveType::Cylinder, {0, 0.02f, 0}, {1.2f, 0.02f, 1.2f}, p.shadow))
        .model = engine::MeshModel::BlobShadow;
    return n;
}

// A gate: the root is the trigger volume with its decoration component; children 0 and 1 the
// posts, 2 the curtain, 3 the label; extras after that.
Node* GateFrame(World& w, const Palette& p, std::string name, std::string tag, MaterialPtr curtain,
                std::string label, engine::GateSign sign) {
    Node* g = w.CreateTemplate(std::move(name));
    g->tag = std::move(tag);
    AddVolume(g, {5.f, 3.f, 1.f}, {0, 1.5f, 0});
    Mesh(w, g, "PostLeft", PrimitiveType::Box, {-2.5f, 1.5f, 0}, {0.3f, 3.f, 0.3f}, p.gatePost);
    Mesh(w, g, "PostRight", PrimitiveType::Box, {2.5f, 1.5f, 0}, {0.3f, 3.f, 0.3f}, p.gatePost);
    LookOf(Mesh(w, g, "Curtain", PrimitiveType::Box, {0, 1.5f, 0}, {5.f, 3.f, 0.1f},
                std::move(curtain))) = {.model = engine::MeshModel::GateCurtain, .gate = sign};
    // The sign over the beam: what the gate does and what it pays, on two lines.
    AddLabel(w, g, "Label", std::move(label), {0, 5.2f, 0}, 1.9f);
    return g;
}

Node* BuildKnife(World& w, const Palette& p) {
    Node* mover = w.CreateTemplate("KnifeMover");
    mover->AddComponent<engine::Animator>(SweepController(0, 0, 0));
    Node* knife = Child(w, mover, "Knife");
    knife->tag = "Obstacle";
    AddVolume(knife, {0.5f, 2.4f, 2.4f}, {0, 1.2f, 0});
    // The pieces fall apart when a shielded chain breaks through.
    Node* blade =
        Mesh(w, knife, "Blade", PrimitiveType::Box, {0, 1.f, 0}, {0.12f, 1.6f, 2.2f}, p.knifeBlade);
    LookOf(blade).model = engine::MeshModel::Blade;
    AddBody(blade);
    AddBody(Mesh(w, knife, "Handle", PrimitiveType::Box, {0, 2.1f, 0}, {0.3f, 0.5f, 0.9f},
                 p.knifeHandle));
    return mover;
}

Node* BuildCube(World& w, const Palette& p) {
    Node* mover = w.CreateTemplate("CubeMover");
    mover->AddComponent<engine::Animator>(SweepController(0, 0, 0));
    Node* cube =
        Mesh(w, mover, "Cube", PrimitiveType::Box, {0, 0.9f, 0}, {1.6f, 1.6f, 1.6f}, p.cube);
    cube->tag = "Obstacle";
    AddVolume(cube, {1.f, 1.f, 1.f});
    LookOf(Mesh(w, mover, "Shadow", PrimitiveType::Cylinder, {0, 0.02f, 0}, {2.f, 0.02f, 2.f},
                p.shadow))
        .model = engine::MeshModel::BlobShadow;
    Mesh(w, mover, "Spikes", PrimitiveType::Cone, {0, 2.f, 0}, {0.8f, 0.6f, 0.8f}, p.rail);
    return mover;
}

// The volume is centred at 0.5 with height 2, so it reaches from 0.5 below the ground to 1.5 above
// it. The visible hole is a thin slab of the same 4 by 4 area.
Node* BuildDrop(World& w, const Palette& p) {
    Node* n = w.CreateTemplate("Drop");
    n->tag = "Drop";
    AddVolume(n, {4.f, 2.f, 4.f}, {0, 0.5f, 0});
    Mesh(w, n, "Hole", PrimitiveType::Box, {0, 0.01f, 0}, {4.f, 0.04f, 4.f}, p.drop);
    return n;
}

// A shop at the right edge (x > 0; the builder mirrors it for the left): child 0 the sell zone
// on the track (its child 0 is the door, the direction a sold donut flies), child 1 the shop's
// body beside the track.
Node* BuildShop(World& w, const Palette& p) {
    Node* shop = w.CreateTemplate("Shop");
    Node* sell = Child(w, shop, "SellZone", {3.5f, 0, 0});
    sell->tag = "Sell";
    AddVolume(sell, {3.f, 2.f, 3.f}, {0, 0.5f, 0});
    Mesh(w, sell, "Door", PrimitiveType::Box, {3.5f, 0.5f, 0}, {0.2f, 1.f, 2.f}, p.shopRoof);
    Mesh(w, sell, "Mat", PrimitiveType::Box, {0, 0.01f, 0}, {3.f, 0.04f, 3.f}, p.sellZone);
    Node* body = Child(w, shop, "ShopBody", {8.f, 0, 0});
    body->tag = "Shop";
    AddVolume(body, {3.5f, 3.f, 5.f}, {0, 1.5f, 0});
    Mesh(w, body, "Walls", PrimitiveType::Box, {0, 1.5f, 0}, {3.5f, 3.f, 5.f}, p.shopWall);
    LookOf(
        Mesh(w, body, "Roof", PrimitiveType::Box, {-0.5f, 3.2f, 0}, {4.5f, 0.4f, 5.6f}, p.shopRoof))
        .model = engine::MeshModel::Roof;
    AddLabel(w, body, "Sign", "SHOP", {-1.9f, 2.4f, 0}, 0.8f);
    return shop;
}

// A sell zone without a building. Tag, volume and child order match the zone inside BuildShop, so
// code written for one fits the other; the door is 3 units away instead of 3.5.
Node* BuildSell(World& w, const Palette& p) {
    Node* sell = w.CreateTemplate("SellZone");
    sell->tag = "Sell";
    AddVolume(sell, {3.f, 2.f, 3.f}, {0, 0.5f, 0});
    Mesh(w, sell, "Door", PrimitiveType::Box, {3.f, 0.5f, 0}, {0.2f, 1.f, 2.f}, p.shopRoof);
    Mesh(w, sell, "Mat", PrimitiveType::Box, {0, 0.01f, 0}, {3.f, 0.04f, 3.f}, p.sellZone);
    return sell;
}

Node* BuildThief(World& w, const Palette& p) {
    Node* t = w.CreateTemplate("Thief");
    t->tag = "Thief";
    AddVolume(t, {1.6f, 2.5f, 1.6f}, {0, 1.2f, 0});
    t->AddComponent<engine::Animator>(ThiefController());
    LookOf(Mesh(w, t, "Body", PrimitiveType::Cylinder, {0, 1.f, 0}, {1.f, 2.f, 1.f}, p.thief))
        .model = engine::MeshModel::Thief;
    Node* hand = Mesh(w, t, "ThiefHand", PrimitiveType::Sphere, {0.9f, 1.4f, 0}, {0.4f, 0.4f, 0.4f},
                      p.thiefHand);
    hand->tag = "ThiefHand";
    Mesh(w, t, "Mask", PrimitiveType::Box, {0, 2.1f, -0.45f}, {0.9f, 0.2f, 0.1f}, p.endLine);
    return t;
}

// The unicorn: child 0 is the button the head knocks (tag "Unicorn_Button"); below it the rig
// with the animator and UnicornScript; the piñata hangs ahead of the button.
Node* BuildUnicorn(World& w, const Palette& p) {
    Node* root = w.CreateTemplate("UnicornStand");
    Node* button = Mesh(w, root, "UnicornButton", PrimitiveType::Cylinder, {0, 0.15f, 0},
                        {1.f, 1.f, 1.f}, p.button);
    button->tag = "Unicorn_Button";
    AddVolume(button, {1.6f, 1.5f, 1.6f}, {0, 0.5f, 0});
    Node* rig = Child(w, button, "UnicornRig");
    rig->AddComponent<engine::Animator>(UnicornController());
    auto* script = rig->AddComponent<UnicornScript>();
    Node* rod = Mesh(w, rig, "UnicornRod", PrimitiveType::Box, {-2.f, 2.5f, 14.f},
                     {0.2f, 5.f, 0.2f}, p.unicornRod);
    Node* stick = Mesh(w, rig, "Stick", PrimitiveType::Box, {0, 4.8f, 15.f}, {4.f, 0.15f, 0.15f},
                       p.unicornRod);
    Node* unicorn = Mesh(w, rig, "Unicorn", PrimitiveType::Sphere, {0, 4.f, 15.f},
                         {1.5f, 1.2f, 2.f}, p.unicorn);
    LookOf(unicorn).model = engine::MeshModel::Unicorn;
    Node* burst = Child(w, rig, "UnicornParticle", {0, 4.f, 15.f});
    auto* fx = AddParticles(burst, Color{1.f, 0.7f, 0.95f, 1}, 30, 0.6f);
    fx->playOnAwake = true;
    burst->SetActive(false);
    script->UnicornRod = rod;
    script->Stick = stick;
    script->Unicorn = unicorn;
    script->UnicornParticle = burst;
    return root;
}

// A finish customer: the root is the full-width "Finish" volume; child 1 the spot the donut is
// handed to ("Target"), child 2 the customer with its animator and a "Hand" below it, child 3 a
// flash, child 4 a cannon whose child 0 is the burst.
Node* BuildCustomer(World& w, const Palette& p) {
    Node* f = w.CreateTemplate("Finish");
    f->tag = "Finish";
    AddVolume(f, {12.f, 2.f, 1.f}, {0, 1.f, 0});
    Mesh(w, f, "Mat", PrimitiveType::Box, {0, 0.01f, 0}, {10.f, 0.03f, 1.f}, p.confetti);
    Node* target = Child(w, f, "Target", {6.f, 1.6f, 0});
    target->tag = "Target";
    Node* customer = Child(w, f, "Customer", {6.5f, 0, 0});
    customer->AddComponent<engine::Animator>(CustomerController());
    LookOf(Mesh(w, customer, "Body", PrimitiveType::Cylinder, {0, 1.f, 0}, {1.f, 2.f, 1.f},
                p.customer))
        .model = engine::MeshModel::Customer;
    Node* arm = Child(w, customer, "Arm", {-0.6f, 1.5f, 0});
    Node* hand = Mesh(w, arm, "Hand", PrimitiveType::Sphere, {0, 0, -0.4f}, {0.35f, 0.35f, 0.35f},
                      p.customerHand);
    hand->tag = "Hand";
    Mesh(w, customer, "Hat", PrimitiveType::Cone, {0, 2.4f, 0}, {0.8f, 0.6f, 0.8f}, p.shopRoof);
    Node* flash =
        Mesh(w, f, "Flash", PrimitiveType::Quad, {6.f, 1.5f, -0.6f}, {2.f, 2.f, 1.f}, p.flicker);
    flash->SetActive(false);
    Node* cannon =
        Mesh(w, f, "Cannon", PrimitiveType::Cylinder, {-6.f, 0.5f, 0}, {0.6f, 1.f, 0.6f}, p.rail);
    AddParticles(Child(w, cannon, "Burst", {0, 0.6f, 0}), p.confetti->color, 24, 0.5f);
    return f;
}

Node* BuildEndLine(World& w, const Palette& p) {
    Node* e = w.CreateTemplate("EndLine");
    e->tag = "EndLine";
    AddVolume(e, {12.f, 3.f, 1.f}, {0, 1.f, 0});
    Mesh(w, e, "Line", PrimitiveType::Box, {0, 0.02f, 0}, {10.f, 0.05f, 1.f}, p.endLine);
    // The flicker has the line's size but lies 0.03 higher, so it covers the line when switched
    // on.
    Node* flicker =
        Mesh(w, e, "Flicker", PrimitiveType::Box, {0, 0.05f, 0}, {10.f, 0.05f, 1.f}, p.flicker);
    flicker->SetActive(false);
    Mesh(w, e, "ArchLeft", PrimitiveType::Box, {-5.3f, 2.f, 0}, {0.4f, 4.f, 0.4f}, p.endLine);
    Mesh(w, e, "ArchRight", PrimitiveType::Box, {5.3f, 2.f, 0}, {0.4f, 4.f, 0.4f}, p.endLine);
    AddLabel(w, e, "Label", "FINISH", {0, 4.3f, 0}, 1.f);
    return e;
}

// A face-ending character G: child 0 the head (animator bool "End") holding the face F (tag
// "Face", skinned mesh; F's child 0 the level banner, child 1 the mouth "TestCube"); child 1 the
// body; child 2 a bib shown while eating; child 3 the camera target; child 4 holds the block
// layout at its child 0.
Node* BuildCharacter(World& w, const Palette& p, std::string_view who) {
    Node* g = w.CreateTemplate("Char_" + std::string(who));
    Node* head = Child(w, g, "Head", {0, 6.f, 0});
    head->AddComponent<engine::Animator>(FaceController());
    Node* face = Child(w, head, "Face");
    face->tag = "Face";
    face->SetLocalScale({5.f, 5.f, 5.f});
    auto* skin = face->AddComponent<engine::SkinnedMesh>(4, PrimitiveType::Sphere);
    Color tint = who == "Squid"   ? Color{0.75f, 0.55f, 0.95f, 1}
                 : who == "Poppy" ? Color{1.f, 0.7f, 0.75f, 1}
                                  : Color{0.95f, 0.95f, 0.95f, 1};
    skin->materials.push_back(engine::Material::Create("Face_" + std::string(who), tint));
    AddLabel(w, face, "Banner", "Level 1  Completed  ", {0, 0.75f, 0}, 0.15f);
    // The mouth the donuts fly to; the window draws the face's eyes and mouth from its weights.
    Child(w, face, "TestCube", {0, -0.16f, -0.45f});
    if (who == "Bunny") {
        Mesh(w, face, "EarLeft", PrimitiveType::Cylinder, {-0.2f, 0.7f, 0}, {0.12f, 0.5f, 0.06f},
             p.white);
        Mesh(w, face, "EarRight", PrimitiveType::Cylinder, {0.2f, 0.7f, 0}, {0.12f, 0.5f, 0.06f},
             p.white);
    }
    Mesh(w, g, "Body", who == "Squid" ? PrimitiveType::Cone : PrimitiveType::Cylinder, {0, 2.f, 0},
         {4.f, 4.f, 3.f}, p.characterBody);
    Mesh(w, g, "Bib", PrimitiveType::Quad, {0, 3.2f, -1.6f}, {2.5f, 1.5f, 1.f}, p.white);
    Child(w, g, "CamTarget", {0, 4.f, -6.f});
    // The multiplier column beside the character: wide bands (the finish gives each a unit
    // scale) that climb towards the face.
    Node* blocks = Child(w, g, "Blocks", {5.5f, 0.6f, -2.f});
    Node* layout = Child(w, blocks, "BlockLayout");
    layout->SetLocalScale({3.6f, 1.3f, 0.8f});
    layout->AddComponent<BlockStack>()->spacing = 1.05f;
    return g;
}

// The cake ending: the root's name contains "End"; child 0 the stand "TestCube" that the donuts
// are stacked on, child 1 shown during the presentation, child 2 the block layout (its child 0
// bounces on "GetDonut"), child 3 the pedestal.
Node* BuildCake(World& w, const Palette& p) {
    Node* c = w.CreateTemplate("CakeEnd");
    Mesh(w, c, "TestCube", PrimitiveType::Cylinder, {0, 0.6f, 0}, {1.f, 0.2f, 1.f}, p.cakeStand);
    Node* party = Child(w, c, "Presentation", {0, 3.f, 0});
    auto* fx = AddParticles(party, p.confetti->color, 60, 1.f);
    fx->playOnAwake = true;
    fx->loop = true;
    Mesh(w, party, "Banner", PrimitiveType::Quad, {0, 5.f, 2.f}, {6.f, 1.5f, 1.f}, p.confetti);
    party->SetActive(false);
    // The multiplier column beside the cake: the finish gives each band a scale of
    // (0.4, 0.3, 0.4), which this holder widens into a band of 3.6 x 1.5.
    Node* blocks = Child(w, c, "Blocks", {4.3f, 0.3f, 0});
    blocks->SetLocalScale({9.f, 5.f, 2.5f});
    blocks->AddComponent<BlockStack>()->spacing = 0.34f;
    // The base bounces at its own scale of 1; its slab is a child so that it keeps its size.
    Node* base = Child(w, blocks, "BlockBase");
    base->AddComponent<engine::Animator>(CakeBlocksController());
    Mesh(w, base, "Slab", PrimitiveType::Box, {0, 0, 0}, {0.44f, 0.12f, 0.44f}, p.cakeBase);
    Mesh(w, c, "Stand", PrimitiveType::Cylinder, {0, 0.25f, 0}, {3.5f, 0.5f, 3.5f}, p.cakeBase);
    return c;
}

}  // namespace

void SetGateWidth(Node* gate, float width) {
    if (auto* v = gate->GetComponent<engine::BoxVolume>())
        v->SetSize({width, v->size().y, v->size().z});
    const float h = width * 0.5f;
    gate->GetChild(0)->SetLocalPosition({-h, 1.5f, 0});
    gate->GetChild(1)->SetLocalPosition({h, 1.5f, 0});
    Node* curtain = gate->GetChild(2);
    Vector3 s = curtain->localScale();
    curtain->SetLocalScale({width, s.y, s.z});
}

TemplateLibrary::TemplateLibrary(World& w, const Palette& p) {
    const PrimitiveType shapes[] = {PrimitiveType::Sphere,   PrimitiveType::Cone,
                                    PrimitiveType::Cylinder, PrimitiveType::Box,
                                    PrimitiveType::Torus,    PrimitiveType::Torus,
                                    PrimitiveType::Torus,    PrimitiveType::Sphere};
    using enum engine::MeshOutline;
    const engine::MeshOutline outlines[] = {HeartRing, StarRing,  OctaRing,  SquareRing,
                                            ThinRing,  Primitive, Primitive, Primitive};
    for (size_t i = 0; i < kDonutTemplateNames.size(); ++i) {
        MaterialPtr dough = i == 6 ? p.donutMaterial[1] : i == 7 ? p.doughBall : p.donutMaterial[0];
        donuts.emplace_back(
            BuildDonut(w, p, kDonutTemplateNames[i], shapes[i], dough, outlines[i]));
    }
    popup = BuildPopup(w);
    multiplierBlock = BuildMultiplierBlock(w, p);
    floor = BuildFloor(w, p);
    cash = BuildCash(w, p);
    magnet = BuildMagnet(w, p);

    Node* juice =
        GateFrame(w, p, "Gate_Juice", "Gate_Juice", p.gateJuice, "JUICE", engine::GateSign::Juice);
    juice->AddComponent<TriggerJuice>()->childIndex = 3;
    gateJuice = juice;

    Node* cream =
        GateFrame(w, p, "Gate_Cream", "Gate_Cream", p.gateCream, "CREAM", engine::GateSign::Cream);
    cream->AddComponent<TriggerCream>();
    gateCream = cream;

    Node* fry = GateFrame(w, p, "Gate_Fry", "Gate_Fry", p.gateFry, "FRY", engine::GateSign::Fry);
    auto* fryer = fry->AddComponent<TriggerFry>();
    fryer->SmokeBurst =
        AddParticles(Child(w, fry, "Smoke", {0, 2.f, 0}), Color{0.8f, 0.8f, 0.8f, 0.7f}, 20, 0.6f);
    Mesh(w, fry, "Oil", PrimitiveType::Box, {0, 0.02f, 0}, {5.f, 0.04f, 1.5f}, p.gateFry);
    gateFry = fry;

    Node* plate =
        GateFrame(w, p, "Gate_Plate", "Gate_Plate", p.gatePlate, "PLATE", engine::GateSign::Plate);
    auto* plater = plate->AddComponent<TriggerPlate>();
    Node* plates = Child(w, plate, "Plates", {0, 3.f, 0});
    for (int i = 0; i < 3; ++i)
        Mesh(w, plates, "Plate" + std::to_string(i), PrimitiveType::Cylinder,
             {0, 0.1f * static_cast<float>(i), 0}, {1.5f, 0.08f, 1.5f}, p.plate);
    plater->Plates = plates;
    plater->plateAnim = plates->AddComponent<engine::Animator>(PlateController());
    gatePlate = plate;

    Node* shape =
        GateFrame(w, p, "Gate_Shape", "Gate_Shape", p.gateShape, "SHAPE", engine::GateSign::Shape);
    auto* shaper = shape->AddComponent<TriggerShapeChange>();
    shaper->shapeParticle =
        AddParticles(Child(w, shape, "ShapeParticle", {0, 1.f, 0}), p.gateShape->color, 20);
    gateShape = shape;

    Node* topping = GateFrame(w, p, "Gate_Topping", "Gate_Topping", p.gateTopping, "TOPPING",
                              engine::GateSign::Topping);
    topping->AddComponent<TriggerToppings>();
    gateTopping = topping;

    knife = BuildKnife(w, p);
    cube = BuildCube(w, p);
    drop = BuildDrop(w, p);
    shop = BuildShop(w, p);
    sell = BuildSell(w, p);
    thief = BuildThief(w, p);
    unicorn = BuildUnicorn(w, p);
    customer = BuildCustomer(w, p);
    endLine = BuildEndLine(w, p);
    cake = BuildCake(w, p);
    for (std::string_view who : kCharacters)
        characters.emplace(std::string(who), BuildCharacter(w, p, who));
}

}  // namespace sugarloop::content
