#pragma once
// How the window dresses a mesh renderer beyond its primitive and colour. Content sets it when
// it builds a node (the window reads it once, when it first meets the renderer); the engine only
// holds it, copies carry it, and a headless run never reads it. The front-end draws each model
// from primitives of its own.
#include <cstdint>

namespace engine {

// What the mesh stands for, when the window gives it a model of its own.
enum class MeshModel : uint8_t {
    Plain,        // the primitive as it is
    Donut,        // a donut's dough: casts a round shadow, sparkles when its colour changes
    Sprinkles,    // candy rods scattered over the top
    GateCurtain,  // see-through, thinning near the camera, dressed after its GateSign
    BlobShadow,   // a soft dark blob on the ground in place of the mesh
    Track,        // the candy-banded track
    Kerb,         // a striped kerb with sweets beside it (MeshLook::side)
    Thief,        // a striped jumper with a head in a beanie and a sack
    Customer,     // a smiling head under the hat
    Blade,        // a knife blade with an edge; sparks where it meets a donut
    Unicorn,      // head, horn and mane
    Roof,         // a striped awning
    Cream,
    Bunties,
    Chocobar,
    Strawberry,
    Cherry,
    Kiwi,
    Pine,
    Plate,
    Magnet,          // a horseshoe with silver poles
    MultiplierBand,  // a band of the finish's column: the newest of its parent's is lit
};

// A mesh of the window's own that replaces the primitive.
enum class MeshOutline : uint8_t {
    Primitive,
    HeartRing,
    StarRing,
    OctaRing,
    SquareRing,
    ThinRing,
    Horseshoe,
};

// What a gate's curtain shows round it (the gate's effect).
enum class GateSign : uint8_t { Other, Juice, Cream, Fry, Plate, Shape, Topping };

struct MeshLook {
    MeshModel model = MeshModel::Plain;
    MeshOutline outline = MeshOutline::Primitive;
    GateSign gate = GateSign::Other;  // for GateCurtain
    // A layer of a donut (topping, cream, juice, plate): a puff of its colour when it appears
    // or changes on a donut that was already there (the nearest ancestor whose model is Donut).
    bool decoration = false;
    int8_t side = 0;  // for Kerb: -1 the left edge, 1 the right
};

}  // namespace engine
