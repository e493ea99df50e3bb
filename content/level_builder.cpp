/*
 * Turns a LevelPlan into a tree of nodes by copying templates and setting on each copy what its
 * plan item asks for. BuildLevel makes the level node, floor and kerbs, then walks the items once
 * and hands donuts, gates and sweepers to their own helpers. Values are used as they stand:
 * indices, widths and names must already be within range, which ParseLevel checks for plans read
 * from files. Much of the work reaches into templates by child number, so the child order of a
 * template and the numbers used here must change together.
 */
#include "content/level_builder.hpp"

#include <cctype>
#include <string>

#include "content/animations.hpp"
#include "content/build_util.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/text.hpp"
#include "game/chain/pickup_movement.hpp"
#include "game/donut/decoration_prices.hpp"
#include "game/donut/trigger_cream.hpp"
#include "game/donut/trigger_juice.hpp"
#include "game/donut/trigger_shape_change.hpp"
#include "game/donut/trigger_toppings.hpp"

namespace sugarloop::content {

using engine::Node;
using engine::Vector3;
using engine::World;

namespace {

// Places a copy of a template under `parent`; `pos` is relative to that parent, not to the world.
// The reference is dereferenced at once, so the template must have been built.
Node* Copy(World& w, const engine::NodeRef& t, Node* parent, Vector3 pos) {
    Node* n = w.Instantiate(*t, parent);
    n->SetLocalPosition(pos);
    return n;
}

// Mirrors a node's children across x = 0 (shops and customers on the left of the track).
void MirrorChildren(Node* n) {
    // Local positions are negated at each depth, so a child at x 3 with its own child at x 1 (4
    // from the root) ends at -3 and -1, which is -4. The node itself stays where it is.
    for (Node* c : n->children()) {
        Vector3 p = c->localPosition();
        c->SetLocalPosition({-p.x, p.y, p.z});
        MirrorChildren(c);
    }
}

// A gate's sign: what it puts on the donut (a colour always comes with its name, so the sign
// reads without telling colours apart) and the money each donut it decorates brings.
void SetSign(Node* gate, const std::string& what, const std::string& effect, Decoration paid) {
    // The sign is the gate's child 3; a gate whose child 3 has no WorldText is left as it is. With
    // an effect the second line reads like "CREAM +$" and the price, without one just "+$" and the
    // price.
    if (auto* t = gate->GetChild(3)->GetComponent<engine::WorldText>())
        t->text = what + "\n" + effect + (effect.empty() ? "+$" : " +$") +
                  std::to_string(PriceOf(paid).cash);
}

// Level files give variants 1 to 3; any other index reads as "WHIPPED".
std::string CreamName(int creamIndex) {
    switch (creamIndex) {
        case 1:
            return "PINK";
        case 2:
            return "VANILLA";
        case 3:
            return "CHOCO";
        default:
            return "WHIPPED";
    }
}

// Runs parallel to kToppingSigns: both are indexed by a topping gate's childIndex, so an entry
// added to one needs its partner at the same place in the other. Index 1 pairs "CANDY" with
// Bunties.
constexpr Decoration kToppingEffects[] = {
    Decoration::Sprinkles, Decoration::Bunties, Decoration::Nuts, Decoration::Strawberry,
    Decoration::Sprinkles, Decoration::Cherry,  Decoration::Kivi, Decoration::Pine};
constexpr const char* kToppingSigns[] = {"TOPPING",   "CANDY",  "NUTS", "STRAWBERRY",
                                         "SPRINKLES", "CHERRY", "KIWI", "PINEAPPLE"};

std::string Upper(std::string s) {
    // std::toupper is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the step through unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Copies the donut template of the item's shape and switches on the child that belongs to each
// named decoration. A name that matches no slot changes nothing.
Node* PlaceDonut(World& w, const TemplateLibrary& t, const LevelItem& it, Node* parent,
                 Vector3 pos) {
    Node* d = Copy(w, t.donuts[static_cast<size_t>(it.shape)], parent, pos);
    d->tag = "Coin";
    for (const std::string& name : it.decorations)
        for (const DecorationSlot& slot : kDecorations)
            if (slot.name == name) {
                Node* c = d->GetChild(slot.child);
                // A slot with a juiceChild lies one level deeper: the child is then a group, and
                // the node to switch on is inside it.
                if (slot.juiceChild >= 0) c = c->GetChild(slot.juiceChild);
                c->SetActive(true);
            }
    return d;
}

// Works in two passes over the gate kind: the first picks the template, the second configures the
// copy. A new GateKind needs a case in both, since `tmpl` is dereferenced between them.
void PlaceGate(World& w, const TemplateLibrary& t, const Palette& p, const LevelItem& it,
               Node* level) {
    const engine::NodeRef* tmpl = nullptr;
    switch (it.gate) {
        case GateKind::Juice:
            tmpl = &t.gateJuice;
            break;
        case GateKind::Cream:
            tmpl = &t.gateCream;
            break;
        case GateKind::Fry:
            tmpl = &t.gateFry;
            break;
        case GateKind::Plate:
            tmpl = &t.gatePlate;
            break;
        case GateKind::Shape:
            tmpl = &t.gateShape;
            break;
        case GateKind::Topping:
            tmpl = &t.gateTopping;
            break;
    }
    Node* g = Copy(w, *tmpl, level, {it.x, 0, it.z});
    SetGateWidth(g, it.width);
    g->tag = it.tag;
    switch (it.gate) {
        case GateKind::Juice: {
            auto* j = g->GetComponent<TriggerJuice>();
            j->childIndex = it.childIndex;
            j->materialIndex = it.materialIndex;
            g->GetChild(2)->GetComponent<engine::MeshRenderer>()->SetMaterial(
                p.donutMaterials[static_cast<size_t>(it.materialIndex)]);
            // ReadItem stores 5 for the "top" layer and 3 for "bottom", so 5 is what tells glaze
            // from juice, both in the wording and in the price shown.
            const bool glaze = it.childIndex == 5;
            SetSign(g, Upper(p.donutMaterialNames[static_cast<size_t>(it.materialIndex)]),
                    glaze ? "GLAZE" : "JUICE",
                    glaze ? Decoration::TopJuice : Decoration::BottomJuice);
            break;
        }
        case GateKind::Cream:
            g->GetComponent<TriggerCream>()->creamIndex = it.creamIndex;
            SetSign(g, CreamName(it.creamIndex), "CREAM", Decoration::Cream);
            break;
        case GateKind::Shape: {
            g->GetComponent<TriggerShapeChange>()->shapeIndex = it.shapeIndex;
            // Cuts the five characters of "Gate_": "Gate_Heart" becomes "HEART". The general
            // "Gate_Shape" becomes "SHAPE", which the sign replaces by "NEW" so that it does not
            // read "SHAPE SHAPE".
            const std::string what = it.tag.size() > 5 ? Upper(it.tag.substr(5)) : "SHAPE";
            SetSign(g, what == "SHAPE" ? "NEW" : what, "SHAPE", Decoration::ShapeChange);
            break;
        }
        case GateKind::Topping: {
            g->GetComponent<TriggerToppings>()->childIndex = it.childIndex;
            // The cast turns a negative index into a huge one, so a single comparison sends both
            // negative and too large indices to entry 0.
            const size_t k = static_cast<size_t>(it.childIndex) < std::size(kToppingSigns)
                                 ? static_cast<size_t>(it.childIndex)
                                 : 0;
            SetSign(g, kToppingSigns[k], "", kToppingEffects[k]);
            break;
        }
        case GateKind::Fry:
            SetSign(g, "FRY", "", Decoration::Fry);
            break;
        case GateKind::Plate:
            SetSign(g, "PLATE", "", Decoration::Plate);
            break;
    }
}

// A moving obstacle starts at it.x, which ReadItem sets to moveFrom, and gets a controller for its
// own sweep. One that stands still keeps the animator as the template has it.
void PlaceSweeper(World& w, const engine::NodeRef& tmpl, const LevelItem& it, Node* level) {
    Node* mover = Copy(w, tmpl, level, {it.x, 0, it.z});
    if (it.moving)
        mover->GetComponent<engine::Animator>()->SetController(
            SweepController(it.moveFrom, it.moveTo, it.period));
}

void SizeZone(Node* zone, float width, float length) {
    // Sets the trigger volume alone and keeps its height; callers scale the visible child
    // separately to the same width and length.
    if (auto* v = zone->GetComponent<engine::BoxVolume>()) {
        v->SetSize({width, v->size().y, length});
    }
}

}  // namespace

Node* BuildLevel(World& w, const TemplateLibrary& t, const Palette& p, const LevelPlan& plan,
                 Node* parent) {
    Node* level = w.CreateNode(plan.name, parent);
    // Done before any child is added, so the whole level is assembled under an inactive node.
    level->SetActive(false);

    // The track runs from z 0 to plan.length, so the floor is centred at half the length.
    Node* floor = Copy(w, t.floor, level, {0, -0.5f, plan.length * 0.5f});
    floor->SetLocalScale({plan.width, 1.f, plan.length});
    // The kerbs lie outside the playable width: at width 12 the floor ends at 6 and a kerb 0.5
    // wide is centred at 6.25.
    for (float side : {-1.f, 1.f}) {
        Node* kerb = Mesh(w, level, side < 0 ? "EdgeLeft" : "EdgeRight", engine::PrimitiveType::Box,
                          {side * (plan.width * 0.5f + 0.25f), 0.f, plan.length * 0.5f},
                          {0.5f, 0.6f, plan.length}, p.floorEdge);
        kerb->GetComponent<engine::MeshRenderer>()->look = {
            .model = engine::MeshModel::Kerb, .side = static_cast<int8_t>(side < 0 ? -1 : 1)};
    }

    for (const LevelItem& it : plan.items) {
        switch (it.kind) {
            case ItemKind::Donut:
                PlaceDonut(w, t, it, level, {it.x, 0.45f, it.z});
                break;
            case ItemKind::Cash:
                Copy(w, t.cash, level, {it.x, 0, it.z});
                break;
            case ItemKind::Magnet:
                Copy(w, t.magnet, level, {it.x, 0, it.z});
                break;
            case ItemKind::Thief:
                Copy(w, t.thief, level, {it.x, 0, it.z});
                break;
            case ItemKind::Unicorn:
                Copy(w, t.unicorn, level, {it.x, 0, it.z});
                break;
            case ItemKind::Gate:
                PlaceGate(w, t, p, it, level);
                break;
            case ItemKind::Knife:
                PlaceSweeper(w, t.knife, it, level);
                break;
            case ItemKind::Cube:
                PlaceSweeper(w, t.cube, it, level);
                break;
            case ItemKind::Drop: {
                Node* d = Copy(w, t.drop, level, {it.x, 0, it.z});
                SizeZone(d, it.width, it.length);
                d->GetChild(0)->SetLocalScale({it.width, 0.04f, it.length});
                break;
            }
            case ItemKind::Shop: {
                Node* s = Copy(w, t.shop, level, {0, 0, it.z});
                // The template is laid out for the right side, so side -1 flips its children while
                // the shop node itself stays at x 0.
                if (it.side < 0) MirrorChildren(s);
                break;
            }
            case ItemKind::Sell: {
                Node* s = Copy(w, t.sell, level, {it.x, 0, it.z});
                SizeZone(s, it.width, it.length);
                Node* door = s->GetChild(0);
                // Side 0 means "forward": the door goes just past the far end of the zone.
                // Otherwise it goes past the left or right edge, at x 2 for a zone 3 wide with
                // side 1.
                if (it.side == 0)
                    door->SetLocalPosition({0, 0.5f, it.length * 0.5f + 0.5f});
                else
                    door->SetLocalPosition(
                        {static_cast<float>(it.side) * (it.width * 0.5f + 0.5f), 0.5f, 0});
                s->GetChild(1)->SetLocalScale({it.width, 0.04f, it.length});
                break;
            }
            case ItemKind::Swing: {
                Node* holder;
                if (it.swingItem == SwingItem::Donut) {
                    // A donut hangs below a holder of its own, so the movement is added to the
                    // holder and the donut keeps its height of 0.45 within it. Cash and magnets
                    // carry the movement on the copied node itself.
                    holder = Child(w, level, "Swing", {it.posX, 0, it.z});
                    holder->tag = "Swing";
                    LevelItem donut = it;
                    // Swing items have no shape field in the level file, so the shape is set here
                    // before PlaceDonut uses it as an index.
                    donut.shape = kStartingShape;
                    PlaceDonut(w, t, donut, holder, {0, 0.45f, 0});
                } else {
                    holder = Copy(w, it.swingItem == SwingItem::Cash ? t.cash : t.magnet, level,
                                  {it.posX, 0, it.z});
                }
                auto* swing = holder->AddComponent<PickupMovement>();
                swing->posX = it.posX;
                swing->l = it.swingLength;
                swing->t = it.swingSpeed;
                swing->m_stop = true;
                swing->m_rotation = it.swingRotation;
                break;
            }
            case ItemKind::Customer: {
                Node* f = Copy(w, t.customer, level, {0, 0, it.z});
                if (it.side < 0) MirrorChildren(f);
                break;
            }
            case ItemKind::EndLine:
                Copy(w, t.endLine, level, {0, 0, it.z});
                break;
            case ItemKind::Face:
                // The plan's character must be a key of t.characters, as the result of find is
                // used directly; ReadItem accepts Poppy, Squid and Bunny.
                Copy(w, t.characters.find(it.character)->second, level, {it.x, 0, it.z});
                break;
            case ItemKind::Cake:
                Copy(w, t.cake, level, {it.x, 0, it.z});
                break;
        }
    }
    return level;
}

}  // namespace sugarloop::content
