#pragma once
// A level as the level files describe it: the floor's length and every track item at its place.
// See content/levels/README.md for the file format.
#include <string>
#include <vector>

namespace sugarloop::content {

enum class ItemKind {
    Donut,
    Cash,
    Gate,
    Knife,
    Cube,
    Drop,
    Shop,
    Sell,
    Thief,
    Magnet,
    Swing,
    Unicorn,
    Customer,
    EndLine,
    Face,
    Cake,
};

enum class GateKind { Juice, Cream, Fry, Plate, Shape, Topping };
enum class SwingItem { Donut, Cash, Magnet };

struct LevelItem {
    ItemKind kind = ItemKind::Donut;
    float x = 0, z = 0;

    // donut
    int shape = 5;
    std::vector<std::string> decorations;

    // gate
    GateKind gate = GateKind::Juice;
    float width = 5;        // gates, drops, sell zones: across the track
    int childIndex = 3;     // juice: 3 bottom, 5 top; topping: 1 … 7
    int materialIndex = 0;  // juice
    int creamIndex = 1;     // cream variant 1 … 3
    int shapeIndex = 7;     // shape gate
    std::string tag;        // gate tag (shape gates choose one of the "Gate_…" tags)

    // knife, cube: the parent sweeps its x from moveFrom to moveTo and back in period seconds
    bool moving = false;
    float moveFrom = 0, moveTo = 0, period = 2;

    // drop, sell: along the track
    float length = 4;

    // shop: side of the track (+1 right, -1 left); sell: direction a sold donut flies (x sign,
    // 0 = forward)
    int side = 1;

    // swing
    SwingItem swingItem = SwingItem::Donut;
    float posX = -5, swingLength = 10, swingSpeed = 10;
    bool swingRotation = false;

    // face
    std::string character;
};

struct LevelPlan {
    std::string name;
    std::string source;  // the file it came from
    float length = 0;    // the floor runs from z = 0 to z = length
    float width = 12;
    std::vector<LevelItem> items;

    bool cakeEnding() const {
        for (const LevelItem& i : items)
            if (i.kind == ItemKind::Cake) return true;
        return false;
    }
};

const char* KindName(ItemKind k);
const char* GateName(GateKind g);

}  // namespace sugarloop::content
