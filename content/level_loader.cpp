/*
 * Turns level and catalog JSON into LevelPlan values that are fully checked, or throws a
 * LevelError that says where the fault is. LoadCatalog settles which file each entry means, and
 * LoadLevelFile reads it with a size cap and passes the text to ParseLevel. There the text is
 * parsed, ReadItem reads each entry through a Reader, repeats are unfolded into separate items,
 * and last the finish of the level is checked. The plan's length and width must be read before its
 * items, because they are the bounds for the items' fields. Calls share no state, so a refused
 * file leaves nothing behind.
 */
#include "content/level_loader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "content/templates.hpp"
#include "engine/app/content_dir.hpp"
#include "engine/core/number_chars.hpp"

namespace sugarloop::content {

using nlohmann::json;

// These words are the file format as well as message text: ParseLevel finds a kind by comparing
// the file's "kind" with them, so changing one makes existing level files fail.
const char* KindName(ItemKind k) {
    switch (k) {
        case ItemKind::Donut:
            return "donut";
        case ItemKind::Cash:
            return "cash";
        case ItemKind::Gate:
            return "gate";
        case ItemKind::Knife:
            return "knife";
        case ItemKind::Cube:
            return "cube";
        case ItemKind::Drop:
            return "drop";
        case ItemKind::Shop:
            return "shop";
        case ItemKind::Sell:
            return "sell";
        case ItemKind::Thief:
            return "thief";
        case ItemKind::Magnet:
            return "magnet";
        case ItemKind::Swing:
            return "swing";
        case ItemKind::Unicorn:
            return "unicorn";
        case ItemKind::Customer:
            return "customer";
        case ItemKind::EndLine:
            return "endline";
        case ItemKind::Face:
            return "face";
        case ItemKind::Cake:
            return "cake";
    }
    return "?";
}

// ReadItem compares the file's "type" with these words, so they must stay equal to the choices it
// lists there.
const char* GateName(GateKind g) {
    switch (g) {
        case GateKind::Juice:
            return "juice";
        case GateKind::Cream:
            return "cream";
        case GateKind::Fry:
            return "fry";
        case GateKind::Plate:
            return "plate";
        case GateKind::Shape:
            return "shape";
        case GateKind::Topping:
            return "topping";
    }
    return "?";
}

namespace {

// ParseLevel searches this list, so a kind left out of it is refused in level files even when
// KindName and ReadItem know it. Its order is also the order in which the error message lists the
// kinds.
constexpr ItemKind kAllKinds[] = {
    ItemKind::Donut,    ItemKind::Cash,    ItemKind::Gate,  ItemKind::Knife,
    ItemKind::Cube,     ItemKind::Drop,    ItemKind::Shop,  ItemKind::Sell,
    ItemKind::Thief,    ItemKind::Magnet,  ItemKind::Swing, ItemKind::Unicorn,
    ItemKind::Customer, ItemKind::EndLine, ItemKind::Face,  ItemKind::Cake};
constexpr GateKind kAllGates[] = {GateKind::Juice, GateKind::Cream, GateKind::Fry,
                                  GateKind::Plate, GateKind::Shape, GateKind::Topping};
// The allowed values of a shape gate's "tag", the first being the default. ReadItem names the four
// entries one by one, so a fifth has to be added there too. SetSign's caller in the level builder
// relies on the five-character prefix.
constexpr const char* kGateTags[] = {"Gate_Shape", "Gate_Heart", "Gate_Star", "Gate_Starry"};

// Positions worked out from a repeat may miss a bound by rounding; within this they are put on it.
constexpr double kRounding = 1e-3;

// Shortest text that reads back as the same number.
template <class T>
std::string Num(T v) {
    // Takes float and double apart on purpose: 0.2f prints as "0.2", while the same value widened
    // to double would print as 0.20000000298023224. Bounds are therefore passed in as floats.
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[40];
    auto r = engine::ShortestChars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A value as the file gives it, cut short when it is long.
std::string Shown(const json& v) {
    std::string s = v.dump();
    // 57 characters and three dots make 60, so a cut value is no longer than the longest one shown
    // whole.
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// Where we are in the file, for messages.
struct Where {
    // Held by reference, so the file name must outlive this object and the Readers that copy it.
    const std::string& file;
    int item = -1;  // -1: the top level
    std::string kind;

    // Builds messages such as: a.json: item 3 (gate): field "width": missing. Items count from 0,
    // and parts that are unknown or empty are left out. It does not return, so callers need no
    // code after it.
    [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
        std::string m = file + ": ";
        if (item >= 0)
            m += "item " + std::to_string(item) + (kind.empty() ? "" : " (" + kind + ")") + ": ";
        if (!field.empty()) m += "field \"" + field + "\": ";
        throw LevelError(m + what);
    }
};

// Typed access to the fields of one JSON object. An absent optional field yields the default,
// which is not checked against the bounds, so callers must choose defaults that fit. A present
// field of the wrong type or out of range ends in Fail.
class Reader {
  public:
    // `prefix` goes before every field name in messages ("repeat." for the fields of a repeat).
    Reader(const json& obj, Where where, std::string prefix = {})
        : obj_(obj), where_(std::move(where)), prefix_(std::move(prefix)) {}

    bool Has(const char* field) const { return obj_.contains(field); }

    [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
        where_.Fail(prefix_ + field, what);
    }

    // Without this check a misspelt optional field would go unnoticed and its default would be
    // used in silence.
    void AllowOnly(std::initializer_list<const char*> fields) const {
        for (auto it = obj_.begin(); it != obj_.end(); ++it) {
            bool known = std::any_of(fields.begin(), fields.end(),
                                     [&](const char* f) { return it.key() == f; });
            if (!known) Fail(it.key(), "unknown field");
        }
    }

    // Numbers are kept as floats: the bounds hold for the float that is kept, both ends included.
    float Float(const char* field, double def, double lo, double hi, bool required = false) const {
        if (!obj_.contains(field)) {
            if (required) Fail(field, "missing");
            return static_cast<float>(def);
        }
        const json& v = obj_.at(field);
        if (!v.is_number()) Fail(field, "must be a number, not " + Shown(v));
        const double d = v.get<double>();
        // The bounds are narrowed just like the value. The float nearest to 0.2 is slightly above
        // 0.2, so comparing the file's double 0.2 with it would refuse a period of exactly 0.2;
        // float against float accepts it.
        const float flo = static_cast<float>(lo), fhi = static_cast<float>(hi);
        // The message is made only for a number that is refused.
        auto outside = [&] { Fail(field, Num(d) + " is outside " + Num(flo) + " … " + Num(fhi)); };
        // Converting a double beyond float's range is undefined, so this has to come before the
        // cast.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) outside();
        const float f = static_cast<float>(d);
        if (f < flo || f > fhi) outside();
        return f;
    }

    // `range` replaces the "lo … hi" part of the message where the limit needs explaining, as for
    // materialIndex.
    int Int(const char* field, int def, int lo, int hi, bool required = false,
            const std::string& range = {}) const {
        if (!obj_.contains(field)) {
            if (required) Fail(field, "missing");
            return def;
        }
        const json& v = obj_.at(field);
        // A number written with a fraction or exponent, such as 2.0, is stored as floating point
        // and is refused here.
        if (!v.is_number_integer()) Fail(field, "must be a whole number, not " + Shown(v));
        auto outside = [&](const std::string& number) {
            Fail(field,
                 number + " is outside " +
                     (range.empty() ? std::to_string(lo) + " … " + std::to_string(hi) : range));
        };
        // The JSON library stores non-negative whole numbers as unsigned 64-bit. Comparing them in
        // that type keeps 18446744073709551615 from turning into -1 and being reported as a
        // different number than the file has.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::max(hi, 0)) || static_cast<long long>(u) < lo)
                outside(std::to_string(u));
            return static_cast<int>(u);
        }
        const auto i = v.get<long long>();
        if (i < lo || i > hi) outside(std::to_string(i));
        return static_cast<int>(i);
    }

    bool Bool(const char* field, bool def) const {
        if (!obj_.contains(field)) return def;
        const json& v = obj_.at(field);
        if (!v.is_boolean()) Fail(field, "must be true or false, not " + Shown(v));
        return v.get<bool>();
    }

    std::string String(const char* field, std::initializer_list<const char*> choices,
                       const char* def, bool required = false) const {
        if (!obj_.contains(field)) {
            // A null default makes the field required even without the flag, and keeps a null
            // pointer from reaching the std::string returned below.
            if (required || !def) Fail(field, "missing");
            return def;
        }
        const json& v = obj_.at(field);
        if (!v.is_string()) Fail(field, "must be a text, not " + Shown(v));
        std::string s = v.get<std::string>();
        // An empty list of choices means free text, as for the level's name.
        if (choices.size() == 0) return s;
        if (std::none_of(choices.begin(), choices.end(), [&](const char* c) { return s == c; })) {
            std::string list;
            for (const char* c : choices) list += std::string(list.empty() ? "" : ", ") + c;
            Fail(field, Shown(v) + " is not one of " + list);
        }
        return s;
    }

    // The field must be present: callers ask Has first, since at() on an absent key throws the
    // JSON library's own exception instead of a LevelError.
    const json& At(const char* field) const { return obj_.at(field); }

  private:
    // A reference to the parsed document, which must therefore outlive the Reader.
    const json& obj_;
    Where where_;
    std::string prefix_;
};

// Parses JSON text, keeping track of the item and the field being read, so that an error the
// JSON reader itself finds (bad syntax, a number too large for a double, nesting too deep) names
// them too.
// Whether the text nests lists and objects no deeper than kMaxJsonDepth (brackets inside
// strings do not count).
bool ShallowEnough(std::string_view text) {
    // Counts openings minus closings and does not check that they match; a stray closing bracket
    // can take it below zero, and the parser then refuses the text.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so that an escaped quote does not end the
            // string and expose the brackets behind it.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Used for levels and catalogs alike. A catalog has no "items" list, so its errors carry only the
// field path and no item number.
json ParseTracked(std::string_view text, const std::string& file) {
    if (text.size() > kMaxLevelFileBytes)
        throw LevelError(file + ": " + std::to_string(text.size()) + " bytes, more than the " +
                         std::to_string(kMaxLevelFileBytes) + " a level file may have");
    // A well-formed file is read at full speed; only a faulty one is read again with the path
    // kept at every step, to say where it went wrong.
    if (ShallowEnough(text)) {
        // With exceptions off, a fault comes back as a discarded value. That, or nesting too deep,
        // leads on to the second read, which is there to produce the message.
        json doc = json::parse(text.begin(), text.end(), nullptr, false);
        if (!doc.is_discarded()) return doc;
    }
    std::vector<std::string> path;  // the key at each depth (empty inside lists)
    int item = -1;
    std::string kind;
    // Turns the current path into a position for the message. With the path "items", "", "repeat",
    // "count" it skips the first two parts, gives the item number and names the field
    // "repeat.count".
    auto where = [&] {
        Where w{file, -1, ""};
        std::string field;
        size_t first = 0;
        if (path.size() >= 2 && path[0] == "items") {
            // Between two items the next one is at fault.
            w.item = path.size() == 2 ? item + 1 : item;
            // Known only if the item's "kind" came before the fault in the text; otherwise it is
            // empty and the message leaves it out.
            if (path.size() > 2) w.kind = kind;
            first = 2;
        }
        for (size_t i = first; i < path.size(); ++i)
            if (!path[i].empty()) field += (field.empty() ? "" : ".") + path[i];
        return std::make_pair(w, field);
    };
    using E = json::parse_event_t;
    json::parser_callback_t track = [&](int depth, E ev, json& parsed) {
        const size_t d = static_cast<size_t>(depth);
        switch (ev) {
            case E::key:
                // Drops whatever was deeper and overwrites the previous key at this depth. Keys of
                // the outermost object arrive with depth 1 and so land in path[0].
                path.resize(d);
                path[d - 1] = parsed.get<std::string>();
                break;
            case E::object_start:
            case E::array_start:
                // The depth counts the enclosing lists and objects, 0 for the outermost, so
                // reaching the limit here means opening one level too many. That is the same limit
                // ShallowEnough applies.
                if (depth >= kMaxJsonDepth) {
                    auto [w, field] = where();
                    w.Fail(field, "nested more than " + std::to_string(kMaxJsonDepth) +
                                      " lists or objects deep");
                }
                // Shrinking first and growing again gives the new level an empty slot, while the
                // key that led to it stays in the slot before. Members of a list keep that empty
                // slot.
                path.resize(d);
                path.resize(d + 1);
                // Depth 2 below "items" is an entry of the list itself; deeper objects such as
                // "repeat" must not advance the item number.
                if (depth == 2 && path[0] == "items") {
                    ++item;
                    kind.clear();
                }
                break;
            case E::object_end:
            case E::array_end:
                path.resize(d);
                break;
            case E::value:
                // An entry that is a plain value, such as a number, still takes up a place in the
                // list. Counting it keeps the later item numbers right.
                if (depth == 2 && path[0] == "items") {
                    path.resize(2);
                    ++item;
                    kind.clear();
                } else if (depth == 3 && path.size() == 3 && path[2] == "kind" &&
                           parsed.is_string()) {
                    kind = parsed.get<std::string>();
                }
                break;
        }
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), track);
    } catch (const json::exception& e) {
        auto [w, field] = where();
        w.Fail(field, std::string("not valid JSON: ") + e.what());
    }
}

// Gives -1 for left and 1 for right, the sign of x on that side. Only the sign of `def` matters.
int SideOf(const Reader& r, const char* field, int def) {
    std::string s = r.String(field, {"left", "right"}, def < 0 ? "left" : "right");
    return s == "left" ? -1 : 1;
}

// Reads one entry as its first copy, with positions before any repeat. "repeat" is let through by
// AllowOnly where a kind may have one, but ParseLevel reads it.
LevelItem ReadItem(const Reader& r, ItemKind kind, const LevelPlan& level,
                   const LevelRules& rules) {
    LevelItem it;
    it.kind = kind;
    const double half = level.width * 0.5;
    const double track = TemplateLibrary::kTrackHalfWidth;
    it.z = r.Float("z", 0, 0, level.length, true);
    // Called by the kinds that accept an "x"; the others list no such field, so giving one is
    // refused by AllowOnly.
    auto x = [&](double lo, double hi) { it.x = r.Float("x", 0, lo, hi); };

    switch (kind) {
        case ItemKind::Donut: {
            r.AllowOnly({"kind", "x", "z", "repeat", "shape", "decorations"});
            x(-half, half);
            it.shape = r.Int("shape", kStartingShape, 0, rules.donutTemplates - 1);
            if (r.Has("decorations")) {
                const json& d = r.At("decorations");
                if (!d.is_array()) r.Fail("decorations", "must be a list of decoration names");
                for (const json& e : d) {
                    auto known = std::find_if(
                        kDecorations.begin(), kDecorations.end(), [&](const DecorationSlot& s) {
                            // The type test has to come first, since get<std::string> throws on a
                            // value that is not a string.
                            return e.is_string() && e.get<std::string>() == s.name;
                        });
                    if (known == kDecorations.end()) {
                        std::string list;
                        for (const auto& s : kDecorations)
                            list += std::string(list.empty() ? "" : ", ") + std::string(s.name);
                        r.Fail("decorations", Shown(e) + " is not one of " + list);
                    }
                    it.decorations.emplace_back(known->name);
                }
            }
            break;
        }
        case ItemKind::Cash:
        case ItemKind::Thief:
        case ItemKind::Magnet:
        case ItemKind::Unicorn:
            r.AllowOnly({"kind", "x", "z", "repeat"});
            x(-half, half);
            break;
        case ItemKind::Gate: {
            r.AllowOnly({"kind", "x", "z", "repeat", "type", "width", "layer", "materialIndex",
                         "variant", "shapeIndex", "tag", "topping"});
            x(-half, half);
            std::string type = r.String(
                "type", {"juice", "cream", "fry", "plate", "shape", "topping"}, nullptr, true);
            for (GateKind g : kAllGates)
                if (type == GateName(g)) it.gate = g;
            it.width = r.Float("width", 5, 0.5, level.width);
            // AllowOnly lists the fields of all gate types together, so this refuses the ones that
            // belong to another type, such as "layer" on a cream gate.
            auto only = [&](const char* field, GateKind g) {
                if (r.Has(field) && it.gate != g)
                    r.Fail(field, std::string("only for ") + GateName(g) + " gates");
            };
            only("layer", GateKind::Juice);
            only("materialIndex", GateKind::Juice);
            only("variant", GateKind::Cream);
            only("shapeIndex", GateKind::Shape);
            only("tag", GateKind::Shape);
            only("topping", GateKind::Topping);
            // "juice" becomes "Gate_Juice". Shape gates replace this below with the tag the file
            // gives.
            it.tag = std::string("Gate_") + (char)std::toupper(type[0]) + type.substr(1);
            switch (it.gate) {
                case GateKind::Juice:
                    // These are the child numbers of the two layers; PlaceGate tests for 5 to
                    // label the gate as glaze.
                    it.childIndex =
                        r.String("layer", {"bottom", "top"}, nullptr, true) == "bottom" ? 3 : 5;
                    it.materialIndex = r.Int("materialIndex", 0, 0, rules.donutMaterials - 1, true,
                                             "GameManager.donutMaterials (0 … " +
                                                 std::to_string(rules.donutMaterials - 1) + ")");
                    break;
                case GateKind::Cream:
                    it.creamIndex = r.Int("variant", 1, 1, 3);
                    break;
                case GateKind::Shape:
                    it.shapeIndex = r.Int("shapeIndex", 7, 0, rules.donutTemplates - 1, true);
                    it.tag =
                        r.String("tag", {kGateTags[0], kGateTags[1], kGateTags[2], kGateTags[3]},
                                 kGateTags[0]);
                    break;
                case GateKind::Topping: {
                    if (!r.Has("topping")) r.Fail("topping", "missing");
                    const json& v = r.At("topping");
                    if (v.is_string()) {
                        // The search starts at the second entry, so entry 0 cannot be chosen by
                        // name. The index still counts from the array's start, so the first
                        // accepted name gives 1, the lowest value of the number form.
                        auto f = std::find(kToppingNames.begin() + 1, kToppingNames.end(),
                                           v.get<std::string>());
                        if (f == kToppingNames.end())
                            r.Fail("topping",
                                   Shown(v) +
                                       " is not one of bunties, nuts, strawberry, sprinkles, "
                                       "cherry, kivi, pine");
                        it.childIndex = static_cast<int>(f - kToppingNames.begin());
                    } else {
                        it.childIndex = r.Int("topping", 1, 1, 7);
                    }
                    break;
                }
                default:
                    break;
            }
            break;
        }
        case ItemKind::Knife:
        case ItemKind::Cube: {
            r.AllowOnly({"kind", "x", "z", "repeat", "moveFrom", "moveTo", "period"});
            x(-half, half);
            // True when exactly one of the two is given; the message then names the one that is
            // absent.
            if (r.Has("moveFrom") != r.Has("moveTo"))
                r.Fail(r.Has("moveFrom") ? "moveTo" : "moveFrom",
                       "missing (moveFrom and moveTo go together)");
            if (r.Has("moveFrom")) {
                if (r.Has("x"))
                    r.Fail("x", "a moving obstacle takes its x from moveFrom and moveTo");
                it.moving = true;
                it.moveFrom = r.Float("moveFrom", 0, -half, half);
                it.moveTo = r.Float("moveTo", 0, -half, half);
                it.period = r.Float("period", 2, 0.2, 60);
                // The start of the sweep doubles as the item's x, so the repeat code in ParseLevel
                // shifts and checks it like that of any other item.
                it.x = it.moveFrom;
            } else if (r.Has("period")) {
                r.Fail("period", "only for moving obstacles (with moveFrom and moveTo)");
            }
            break;
        }
        case ItemKind::Drop:
            r.AllowOnly({"kind", "x", "z", "repeat", "width", "length"});
            x(-half, half);
            it.width = r.Float("width", 4, 0.5, level.width);
            it.length = r.Float("length", 4, 0.5, 40);
            break;
        case ItemKind::Shop:
            r.AllowOnly({"kind", "z", "repeat", "side"});
            it.side = SideOf(r, "side", 1);
            // Stays on the floor at any allowed width, since the narrowest level, 10 wide, reaches
            // 5 to each side.
            it.x = static_cast<float>(it.side * 3.5);
            break;
        case ItemKind::Sell: {
            r.AllowOnly({"kind", "x", "z", "repeat", "width", "length", "dir"});
            x(-half, half);
            it.width = r.Float("width", 3, 0.5, level.width);
            it.length = r.Float("length", 3, 0.5, 40);
            std::string dir = r.String("dir", {"left", "right", "forward"}, "right");
            // "forward" becomes 0, which Mirrored leaves unchanged and BuildLevel takes as a door
            // at the far end.
            it.side = dir == "left" ? -1 : dir == "right" ? 1 : 0;
            break;
        }
        case ItemKind::Swing:
            r.AllowOnly({"kind", "z", "repeat", "item", "posX", "l", "t", "rotate"});
            {
                std::string what = r.String("item", {"donut", "cash", "magnet"}, "donut");
                it.swingItem = what == "donut"  ? SwingItem::Donut
                               : what == "cash" ? SwingItem::Cash
                                                : SwingItem::Magnet;
            }
            // The defaults -5 and 10 just fit the narrowest level: from -5 the swing ends at 5,
            // which is half of 10. With another posX the default length may no longer fit, and the
            // check below then names "l".
            it.posX = r.Float("posX", -5, -half, half);
            it.swingLength = r.Float("l", 10, 0, level.width);
            it.swingSpeed = r.Float("t", 10, 0, 100);
            it.swingRotation = r.Bool("rotate", false);
            // The two bounds above hold for each value alone; only their sum tells where the right
            // end of the swing lies.
            if (static_cast<double>(it.posX) + it.swingLength > half + kRounding)
                r.Fail("l", "the swing from posX " + Num(it.posX) + " over " + Num(it.swingLength) +
                                " leaves the floor (half-width " + Num(static_cast<float>(half)) +
                                ")");
            it.x = it.posX;
            break;
        case ItemKind::Customer:
            r.AllowOnly({"kind", "z", "repeat", "side"});
            it.side = SideOf(r, "side", 1);
            break;
        case ItemKind::EndLine:
            r.AllowOnly({"kind", "z"});
            break;
        case ItemKind::Face:
            r.AllowOnly({"kind", "x", "z", "character"});
            // Endings are bound by the track's half-width instead of the level's own, so a wider
            // floor does not let them stand further out.
            x(-track, track);
            it.character = r.String("character", {"Poppy", "Squid", "Bunny"}, nullptr, true);
            break;
        case ItemKind::Cake:
            r.AllowOnly({"kind", "x", "z"});
            x(-track, track);
            break;
    }
    return it;
}

}  // namespace

// `file` is not opened here: it is the label in messages, the plan's source and the origin of a
// default name.
LevelPlan ParseLevel(std::string_view text, const std::string& file, const LevelRules& rules) {
    const json doc = ParseTracked(text, file);
    Where top{file, -1, ""};
    if (!doc.is_object()) top.Fail("", "the level must be a JSON object");
    Reader r(doc, top);
    // "comment" is allowed so that authors can leave notes in a level file; its value is not read.
    r.AllowOnly({"name", "length", "width", "items", "comment"});

    LevelPlan level;
    level.source = file;
    level.name = r.String("name", {}, "");
    // Both an absent and an empty name end here: "levels/first.json" gives the name "first".
    if (level.name.empty()) level.name = std::filesystem::path(file).stem().string();
    level.length = r.Float("length", 0, kMinLevelLength, kMaxLevelLength, true);
    level.width = r.Float("width", 12, 10, 40);
    if (!doc.contains("items")) top.Fail("items", "missing");
    const json& items = doc.at("items");
    if (!items.is_array()) top.Fail("items", "must be a list");
    const double half = level.width * 0.5;

    // Counts entries of the file and not the copies made from them, so the number in a message can
    // be found in the file.
    int index = 0;
    for (const json& e : items) {
        Where at{file, index, ""};
        if (!e.is_object()) at.Fail("", "must be an object");
        if (!e.contains("kind")) at.Fail("kind", "missing");
        if (!e.at("kind").is_string())
            at.Fail("kind", "must be a text, not " + Shown(e.at("kind")));
        const std::string kindName = e.at("kind").get<std::string>();
        // Set only once it is known to be a string, so that messages from here on can name the
        // kind.
        at.kind = kindName;
        const ItemKind* kind = std::find_if(std::begin(kAllKinds), std::end(kAllKinds),
                                            [&](ItemKind k) { return kindName == KindName(k); });
        if (kind == std::end(kAllKinds)) {
            std::string list;
            for (ItemKind k : kAllKinds)
                list += std::string(list.empty() ? "" : ", ") + KindName(k);
            at.Fail("kind", Shown(e.at("kind")) + " is not one of " + list);
        }
        Reader ir(e, at);
        const LevelItem item = ReadItem(ir, *kind, level, rules);

        // An entry without a repeat counts as one copy with no shift, so it passes through the
        // same placing and checks below.
        int count = 1;
        double dx = 0, dz = 0;
        if (e.contains("repeat")) {
            const json& rep = e.at("repeat");
            if (!rep.is_object()) at.Fail("repeat", "must be an object with count, dx and dz");
            // The prefix makes a fault inside read as "repeat.count" instead of a bare "count" of
            // the item.
            Reader rr(rep, at, "repeat.");
            rr.AllowOnly({"count", "dx", "dz"});
            count = rr.Int("count", 1, 1, kMaxRepeatCount, true);
            dx = rr.Float("dx", 0, -level.width, level.width);
            dz = rr.Float("dz", 0, -level.length, level.length);
        }
        // Tested before the copies are made, so an entry that would go over the limit adds nothing
        // to the list. For a single item the message names no field, since no repeat is to blame.
        if (level.items.size() + static_cast<size_t>(count) > kMaxLevelItems)
            at.Fail(count > 1 ? "repeat.count" : "", "the level would hold more than " +
                                                         std::to_string(kMaxLevelItems) +
                                                         " items (repeated copies count one each)");

        // Every copy, moved by the repeat, must stay on the floor with all of its sweep.
        auto place = [&](int k, const char* what, double at_, double lo, double hi) {
            if (at_ < lo - kRounding || at_ > hi + kRounding)
                at.Fail("repeat", "copy " + std::to_string(k) + ": " + what + " " +
                                      Num(static_cast<float>(at_)) + " is off the floor (" +
                                      Num(static_cast<float>(lo)) + " … " +
                                      Num(static_cast<float>(hi)) + ")");
            return static_cast<float>(std::clamp(at_, lo, hi));
        };
        for (int k = 0; k < count; ++k) {
            LevelItem copy = item;
            // Each copy is worked out from the first item and not from the one before, so rounding
            // does not add up along a long row. With dx 2 the copy k = 3 is shifted by 6.
            const double ox = dx * k, oz = dz * k;
            copy.z = place(k, "z", item.z + oz, 0, level.length);
            copy.x = place(k, "x", item.x + ox, -half, half);
            if (copy.moving) {
                copy.moveFrom = place(k, "the sweep's moveFrom", item.moveFrom + ox, -half, half);
                copy.moveTo = place(k, "the sweep's moveTo", item.moveTo + ox, -half, half);
            }
            if (copy.kind == ItemKind::Swing) {
                // Keeps posX equal to the shifted and clamped x, as BuildLevel places and moves
                // the swing by posX.
                copy.posX = copy.x;
                // Called for its check alone; the length of the swing stays the same, so the
                // returned position is not needed.
                place(k, "the swing's right end", copy.posX + static_cast<double>(item.swingLength),
                      -half, half);
            }
            level.items.push_back(std::move(copy));
        }
        ++index;
    }

    // The finish the game's code looks up: one end line and one ending after it.
    auto count = [&](ItemKind k) {
        return std::count_if(level.items.begin(), level.items.end(),
                             [&](const LevelItem& i) { return i.kind == k; });
    };
    // The fallback of 0 is not reached from below: both kinds are looked up after the counts have
    // shown that one of each exists.
    auto zOf = [&](ItemKind k) {
        for (const LevelItem& i : level.items)
            if (i.kind == k) return i.z;
        return 0.f;
    };
    if (count(ItemKind::EndLine) != 1)
        top.Fail("items",
                 "needs exactly one endline, found " + std::to_string(count(ItemKind::EndLine)));
    // Faces and cakes are added up, so a level with one of each is refused just like a level with
    // neither.
    const auto endings = count(ItemKind::Face) + count(ItemKind::Cake);
    if (endings != 1)
        top.Fail("items",
                 "needs exactly one ending (a face or a cake), found " + std::to_string(endings));
    const ItemKind ending = count(ItemKind::Face) ? ItemKind::Face : ItemKind::Cake;
    // An ending at the same z as the endline is refused as well.
    if (zOf(ending) <= zOf(ItemKind::EndLine))
        top.Fail("items", std::string("the ") + KindName(ending) + " (z " + Num(zOf(ending)) +
                              ") must stand beyond the endline (z " + Num(zOf(ItemKind::EndLine)) +
                              ")");
    return level;
}

namespace {

// Reads at most one byte more than a level file may have, so that even a device file or a huge
// file costs no more than that.
std::string ReadCapped(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LevelError(file.string() + ": cannot be read");
    // In pieces, so that a small file costs what it holds.
    std::string text;
    constexpr size_t kPiece = 16 * 1024;
    while (in && text.size() <= kMaxLevelFileBytes) {
        const size_t at = text.size();
        // Grows by a piece at a time but stops one byte above the limit. That extra byte is what
        // tells a file of exactly the allowed size from one that is too large.
        text.resize(std::min(at + kPiece, kMaxLevelFileBytes + 1));
        in.read(text.data() + at, static_cast<std::streamsize>(text.size() - at));
        // Cuts the buffer back to what was really read. A short read also sets the stream's fail
        // state, which ends the loop.
        text.resize(at + static_cast<size_t>(in.gcount()));
    }
    // Reaching the end sets eof and fail too, so only bad() marks a real read error here.
    if (in.bad()) throw LevelError(file.string() + ": cannot be read");
    if (text.size() > kMaxLevelFileBytes)
        throw LevelError(file.string() + ": more than the " + std::to_string(kMaxLevelFileBytes) +
                         " bytes a level file may have");
    return text;
}

// A file a catalog in `dir` names: within that folder or below it, never an absolute path, a
// step up or a link that leads out, so that a catalog can only make the game read level files.
std::filesystem::path CatalogEntryFile(const std::filesystem::path& dir, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string shown = name.size() > 80 ? name.substr(0, 80) + "..." : name;
    const fs::path entry(name);
    bool climbs = false;
    // Compares whole path parts, so "../a.json" and "x/../a.json" are refused while a name such as
    // "a..b.json" passes.
    for (const fs::path& part : entry) climbs = climbs || part == "..";
    if (name.empty() || entry.has_root_path() || climbs)
        throw LevelError("\"" + shown + "\" is not a file name within the catalog's folder");
    // Passing an error code keeps the filesystem calls below from throwing their own exceptions,
    // which LoadCatalog does not turn into a LevelError.
    std::error_code ec;
    // With no link among the entry's own parts the file is where its name says, inside the
    // folder; only a link needs the paths resolved.
    fs::path part = dir.empty() ? fs::path(".") : dir;
    bool linked = false;
    for (const fs::path& p : entry) {
        part /= p;
        // symlink_status looks at the link itself instead of following it. Every part is tested,
        // because a linked folder in the middle leads away just as a linked file does.
        linked = linked || fs::is_symlink(fs::symlink_status(part, ec));
    }
    if (!linked) return dir / entry;
    const fs::path base = fs::canonical(dir.empty() ? fs::path(".") : dir, ec);
    if (ec) return dir / entry;
    const fs::path resolved = fs::weakly_canonical(base / entry, ec);
    if (ec) return dir / entry;
    auto b = base.begin();
    auto r = resolved.begin();
    // Walks both paths part by part. Comparing them as text would take "levels2" to be inside
    // "levels".
    for (; b != base.end() && r != resolved.end() && *b == *r; ++b, ++r) {
    }
    if (b != base.end())
        throw LevelError("\"" + shown + "\" leads out of the catalog's folder " + base.string());
    // Returns the path as the catalog wrote it and not the resolved one, so later messages show
    // the name the author knows.
    return dir / entry;
}

}  // namespace

LevelPlan LoadLevelFile(const std::filesystem::path& file, const LevelRules& rules) {
    return ParseLevel(ReadCapped(file), file.string(), rules);
}

// Flips a checked plan across x = 0 and returns the copy, leaving the argument as it was. The
// result keeps the original's name and source.
LevelPlan Mirrored(const LevelPlan& level) {
    LevelPlan m = level;
    for (LevelItem& it : m.items) {
        it.x = -it.x;
        if (it.moving) {
            // Both ends change sign but not places, so the obstacle still starts at the image of
            // its starting point and x stays equal to moveFrom.
            it.moveFrom = -it.moveFrom;
            it.moveTo = -it.moveTo;
        }
        if (it.kind == ItemKind::Swing) {
            // posX is the left end of the swing, so the mirrored left end comes from the old right
            // end. A swing from -5 over 6 spans -5 to 1; mirrored it spans -1 to 5, so posX
            // becomes -1.
            it.posX = -(it.posX + it.swingLength);
            it.x = it.posX;
        }
        if (it.kind == ItemKind::Shop || it.kind == ItemKind::Sell || it.kind == ItemKind::Customer)
            it.side = -it.side;
    }
    return m;
}

std::filesystem::path BuiltInLevelDirectory() {
    return engine::ContentDirectory() / "levels";
}

// Loads every listed level at once, so a single faulty level file makes the whole catalog fail.
LevelCatalog LoadCatalog(const std::filesystem::path& catalogFile, const LevelRules& rules) {
    const json doc = ParseTracked(ReadCapped(catalogFile), catalogFile.string());
    LevelCatalog cat;
    // Shared by both calls of `list` below, so the limit covers regular and bonus levels together.
    size_t items = 0;
    const auto dir = catalogFile.parent_path();
    if (!doc.is_object())
        throw LevelError(catalogFile.string() + ": the catalog must be a JSON object");
    // Both keys must be present as lists. An empty "bonus" is accepted, while "levels" must hold
    // at least one entry, which is checked after both are read.
    auto list = [&](const char* key, std::vector<LevelPlan>& out) {
        if (!doc.contains(key) || !doc.at(key).is_array())
            throw LevelError(catalogFile.string() + ": field \"" + key +
                             "\": must be a list of level files");
        // Tested before the first file of the list is opened, so an overlong list costs no
        // reading.
        if (doc.at(key).size() > kMaxCatalogEntries)
            throw LevelError(catalogFile.string() + ": field \"" + key + "\": more than " +
                             std::to_string(kMaxCatalogEntries) + " levels");
        for (const json& f : doc.at(key)) {
            // Each entry adds exactly one plan to `out`, so its size is the index of the current
            // entry, counted from 0.
            const std::string where =
                catalogFile.string() + ": " + key + " entry " + std::to_string(out.size());
            // One gameplay scene may build every regular level in turn.
            auto count = [&](const LevelPlan& plan) {
                // Counts items after repeats are unfolded. A level listed twice, or once more as a
                // mirrored copy, counts again, since each entry holds a plan of its own.
                items += plan.items.size();
                if (items > kMaxCatalogItems)
                    throw LevelError(where + ": the catalog's levels would hold more than " +
                                     std::to_string(kMaxCatalogItems) + " items together");
            };
            // A file name, or {"file": …, "mirror": true, "name": …} for a mirrored copy.
            auto load = [&](const std::string& name) {
                try {
                    return LoadLevelFile(CatalogEntryFile(dir, name), rules);
                } catch (const LevelError& e) {
                    // Puts the catalog's position before the level's own message, so the text
                    // leads from the catalog entry to the file and on to the item and field.
                    throw LevelError(where + ": " + e.what());
                }
            };
            if (f.is_string()) {
                out.push_back(load(f.get<std::string>()));
                count(out.back());
                continue;
            }
            if (!f.is_object() || !f.contains("file") || !f.at("file").is_string())
                throw LevelError(where + ": " + Shown(f) +
                                 " is neither a file name nor an object with a \"file\"");
            for (auto it = f.begin(); it != f.end(); ++it)
                if (it.key() != "file" && it.key() != "mirror" && it.key() != "name")
                    throw LevelError(where + ": field \"" + it.key() + "\": unknown field");
            LevelPlan plan = load(f.at("file").get<std::string>());
            if (f.contains("mirror")) {
                if (!f.at("mirror").is_boolean())
                    throw LevelError(where + ": field \"mirror\": must be true or false");
                if (f.at("mirror").get<bool>()) plan = Mirrored(plan);
            }
            // Without a "name" a mirrored copy would carry the same name as the level it was made
            // from.
            if (f.contains("name")) {
                if (!f.at("name").is_string())
                    throw LevelError(where + ": field \"name\": must be a text");
                plan.name = f.at("name").get<std::string>();
            }
            count(plan);
            out.push_back(std::move(plan));
        }
    };
    list("levels", cat.regular);
    list("bonus", cat.bonus);
    if (cat.regular.empty())
        throw LevelError(catalogFile.string() + ": field \"levels\": lists no level");
    return cat;
}

}  // namespace sugarloop::content
