#include "content/level_loader.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/templates.hpp"

namespace sugarloop::content {

using nlohmann::json;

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

constexpr ItemKind kAllKinds[] = {
    ItemKind::Donut,    ItemKind::Cash,    ItemKind::Gate,  ItemKind::Knife,
    ItemKind::Cube,     ItemKind::Drop,    ItemKind::Shop,  ItemKind::Sell,
    ItemKind::Thief,    ItemKind::Magnet,  ItemKind::Swing, ItemKind::Unicorn,
    ItemKind::Customer, ItemKind::EndLine, ItemKind::Face,  ItemKind::Cake};
constexpr GateKind kAllGates[] = {GateKind::Juice, GateKind::Cream, GateKind::Fry,
                                  GateKind::Plate, GateKind::Shape, GateKind::Topping};
constexpr const char* kGateTags[] = {"Gate_Shape", "Gate_Heart", "Gate_Star", "Gate_Starry"};

std::string Num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Where we are in the file, for messages.
struct Where {
    const std::string& file;
    int item = -1;  // -1: the top level
    std::string kind;

    [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
        std::string m = file + ": ";
        if (item >= 0)
            m += "item " + std::to_string(item) + (kind.empty() ? "" : " (" + kind + ")") + ": ";
        if (!field.empty()) m += "field \"" + field + "\": ";
        throw LevelError(m + what);
    }
};

class Reader {
  public:
    Reader(const json& obj, Where where) : obj_(obj), where_(std::move(where)) {}

    const Where& where() const { return where_; }
    bool Has(const char* field) const { return obj_.contains(field); }

    void AllowOnly(std::initializer_list<const char*> fields) const {
        for (auto it = obj_.begin(); it != obj_.end(); ++it) {
            bool known = std::any_of(fields.begin(), fields.end(),
                                     [&](const char* f) { return it.key() == f; });
            if (!known) where_.Fail(it.key(), "unknown field");
        }
    }

    double Number(const char* field, double def, double lo, double hi,
                  bool required = false) const {
        if (!obj_.contains(field)) {
            if (required) where_.Fail(field, "missing");
            return def;
        }
        const json& v = obj_.at(field);
        if (!v.is_number()) where_.Fail(field, "must be a number, not " + v.dump());
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi)
            where_.Fail(field, Num(d) + " is outside " + Num(lo) + " … " + Num(hi));
        return d;
    }
    float Float(const char* field, double def, double lo, double hi, bool required = false) const {
        return static_cast<float>(Number(field, def, lo, hi, required));
    }

    int Int(const char* field, int def, int lo, int hi, bool required = false,
            const std::string& range = {}) const {
        if (!obj_.contains(field)) {
            if (required) where_.Fail(field, "missing");
            return def;
        }
        const json& v = obj_.at(field);
        if (!v.is_number_integer()) where_.Fail(field, "must be a whole number, not " + v.dump());
        long long i = v.get<long long>();
        if (i < lo || i > hi)
            where_.Fail(field, std::to_string(i) + " is outside " +
                                   (range.empty() ? std::to_string(lo) + " … " + std::to_string(hi)
                                                  : range));
        return static_cast<int>(i);
    }

    bool Bool(const char* field, bool def) const {
        if (!obj_.contains(field)) return def;
        const json& v = obj_.at(field);
        if (!v.is_boolean()) where_.Fail(field, "must be true or false, not " + v.dump());
        return v.get<bool>();
    }

    std::string String(const char* field, std::initializer_list<const char*> choices,
                       const char* def, bool required = false) const {
        if (!obj_.contains(field)) {
            if (required || !def) where_.Fail(field, "missing");
            return def;
        }
        const json& v = obj_.at(field);
        if (!v.is_string()) where_.Fail(field, "must be a text, not " + v.dump());
        std::string s = v.get<std::string>();
        if (choices.size() == 0) return s;
        if (std::none_of(choices.begin(), choices.end(), [&](const char* c) { return s == c; })) {
            std::string list;
            for (const char* c : choices) list += std::string(list.empty() ? "" : ", ") + c;
            where_.Fail(field, "\"" + s + "\" is not one of " + list);
        }
        return s;
    }

    const json& At(const char* field) const { return obj_.at(field); }

  private:
    const json& obj_;
    Where where_;
};

int SideOf(const Reader& r, const char* field, int def) {
    std::string s = r.String(field, {"left", "right"}, def < 0 ? "left" : "right");
    return s == "left" ? -1 : 1;
}

LevelItem ReadItem(const Reader& r, ItemKind kind, const LevelPlan& level,
                   const LevelRules& rules) {
    LevelItem it;
    it.kind = kind;
    const double half = level.width * 0.5;
    const double track = TemplateLibrary::kTrackHalfWidth;
    it.z = r.Float("z", 0, 0, level.length, true);
    auto x = [&](double lo, double hi) { it.x = r.Float("x", 0, lo, hi); };

    switch (kind) {
        case ItemKind::Donut: {
            r.AllowOnly({"kind", "x", "z", "repeat", "shape", "decorations"});
            x(-half, half);
            it.shape = r.Int("shape", kStartingShape, 0, rules.donutTemplates - 1);
            if (r.Has("decorations")) {
                const json& d = r.At("decorations");
                if (!d.is_array())
                    r.where().Fail("decorations", "must be a list of decoration names");
                for (const json& e : d) {
                    auto known = std::find_if(
                        kDecorations.begin(), kDecorations.end(), [&](const DecorationSlot& s) {
                            return e.is_string() && e.get<std::string>() == s.name;
                        });
                    if (known == kDecorations.end()) {
                        std::string list;
                        for (const auto& s : kDecorations)
                            list += std::string(list.empty() ? "" : ", ") + std::string(s.name);
                        r.where().Fail("decorations", e.dump() + " is not one of " + list);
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
            auto only = [&](const char* field, GateKind g) {
                if (r.Has(field) && it.gate != g)
                    r.where().Fail(field, std::string("only for ") + GateName(g) + " gates");
            };
            only("layer", GateKind::Juice);
            only("materialIndex", GateKind::Juice);
            only("variant", GateKind::Cream);
            only("shapeIndex", GateKind::Shape);
            only("tag", GateKind::Shape);
            only("topping", GateKind::Topping);
            it.tag = std::string("Gate_") + (char)std::toupper(type[0]) + type.substr(1);
            switch (it.gate) {
                case GateKind::Juice:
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
                    if (!r.Has("topping")) r.where().Fail("topping", "missing");
                    const json& v = r.At("topping");
                    if (v.is_string()) {
                        auto f = std::find(kToppingNames.begin() + 1, kToppingNames.end(),
                                           v.get<std::string>());
                        if (f == kToppingNames.end())
                            r.where().Fail(
                                "topping",
                                v.dump() +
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
            if (r.Has("moveFrom") != r.Has("moveTo"))
                r.where().Fail(r.Has("moveFrom") ? "moveTo" : "moveFrom",
                               "missing (moveFrom and moveTo go together)");
            if (r.Has("moveFrom")) {
                if (r.Has("x"))
                    r.where().Fail("x", "a moving obstacle takes its x from moveFrom and moveTo");
                it.moving = true;
                it.moveFrom = r.Float("moveFrom", 0, -half, half);
                it.moveTo = r.Float("moveTo", 0, -half, half);
                it.period = r.Float("period", 2, 0.2, 60);
                it.x = it.moveFrom;
            } else if (r.Has("period")) {
                r.where().Fail("period", "only for moving obstacles (with moveFrom and moveTo)");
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
            it.x = static_cast<float>(it.side * 3.5);
            break;
        case ItemKind::Sell: {
            r.AllowOnly({"kind", "x", "z", "repeat", "width", "length", "dir"});
            x(-half, half);
            it.width = r.Float("width", 3, 0.5, level.width);
            it.length = r.Float("length", 3, 0.5, 40);
            std::string dir = r.String("dir", {"left", "right", "forward"}, "right");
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
            it.posX = r.Float("posX", -5, -half, half);
            it.swingLength = r.Float("l", 10, 0, level.width);
            it.swingSpeed = r.Float("t", 10, 0, 100);
            it.swingRotation = r.Bool("rotate", false);
            if (it.posX + it.swingLength > half + 1e-4)
                r.where().Fail("l", "the swing from posX " + Num(it.posX) + " over " +
                                        Num(it.swingLength) + " leaves the floor (half-width " +
                                        Num(half) + ")");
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

LevelPlan ParseLevel(std::string_view text, const std::string& file, const LevelRules& rules) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        throw LevelError(file + ": not valid JSON: " + e.what());
    }
    Where top{file, -1, ""};
    if (!doc.is_object()) top.Fail("", "the level must be a JSON object");
    Reader r(doc, top);
    r.AllowOnly({"name", "length", "width", "items", "comment"});

    LevelPlan level;
    level.source = file;
    level.name = r.String("name", {}, "");
    if (level.name.empty()) level.name = std::filesystem::path(file).stem().string();
    level.length = r.Float("length", 0, 80, 5000, true);
    level.width = r.Float("width", 12, 10, 40);
    if (!doc.contains("items")) top.Fail("items", "missing");
    const json& items = doc.at("items");
    if (!items.is_array()) top.Fail("items", "must be a list");

    int index = 0;
    for (const json& e : items) {
        Where at{file, index, ""};
        if (!e.is_object()) at.Fail("", "must be an object");
        if (!e.contains("kind")) at.Fail("kind", "missing");
        if (!e.at("kind").is_string())
            at.Fail("kind", "must be a text, not " + e.at("kind").dump());
        const std::string kindName = e.at("kind").get<std::string>();
        at.kind = kindName;
        const ItemKind* kind = std::find_if(std::begin(kAllKinds), std::end(kAllKinds),
                                            [&](ItemKind k) { return kindName == KindName(k); });
        if (kind == std::end(kAllKinds)) {
            std::string list;
            for (ItemKind k : kAllKinds)
                list += std::string(list.empty() ? "" : ", ") + KindName(k);
            at.Fail("kind", "\"" + kindName + "\" is not one of " + list);
        }
        Reader ir(e, at);
        LevelItem item = ReadItem(ir, *kind, level, rules);

        int count = 1;
        float dx = 0, dz = 0;
        if (e.contains("repeat")) {
            const json& rep = e.at("repeat");
            if (!rep.is_object()) at.Fail("repeat", "must be an object with count, dx and dz");
            Where rw{file, index, kindName};
            Reader rr(rep, rw);
            for (auto it = rep.begin(); it != rep.end(); ++it)
                if (it.key() != "count" && it.key() != "dx" && it.key() != "dz")
                    at.Fail("repeat." + it.key(), "unknown field");
            if (!rep.contains("count")) at.Fail("repeat.count", "missing");
            if (!rep.at("count").is_number_integer() || rep.at("count").get<long long>() < 1 ||
                rep.at("count").get<long long>() > 200)
                at.Fail("repeat.count",
                        rep.at("count").dump() + " is not a whole number from 1 to 200");
            count = rep.at("count").get<int>();
            for (const char* f : {"dx", "dz"})
                if (rep.contains(f) && !rep.at(f).is_number())
                    at.Fail(std::string("repeat.") + f, "must be a number");
            dx = rep.value("dx", 0.f);
            dz = rep.value("dz", 0.f);
        }
        for (int k = 0; k < count; ++k) {
            LevelItem copy = item;
            copy.x += dx * static_cast<float>(k);
            copy.z += dz * static_cast<float>(k);
            if (copy.z < 0 || copy.z > level.length)
                at.Fail("repeat", "copy " + std::to_string(k) + " lies at z " + Num(copy.z) +
                                      ", off the floor (0 … " + Num(level.length) + ")");
            if (std::fabs(copy.x) > level.width * 0.5f + 1e-4f)
                at.Fail("repeat", "copy " + std::to_string(k) + " lies at x " + Num(copy.x) +
                                      ", off the floor");
            if (copy.moving) {
                copy.moveFrom += dx * static_cast<float>(k);
                copy.moveTo += dx * static_cast<float>(k);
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
    auto zOf = [&](ItemKind k) {
        for (const LevelItem& i : level.items)
            if (i.kind == k) return i.z;
        return 0.f;
    };
    if (count(ItemKind::EndLine) != 1)
        top.Fail("items",
                 "needs exactly one endline, found " + std::to_string(count(ItemKind::EndLine)));
    const auto endings = count(ItemKind::Face) + count(ItemKind::Cake);
    if (endings != 1)
        top.Fail("items",
                 "needs exactly one ending (a face or a cake), found " + std::to_string(endings));
    const ItemKind ending = count(ItemKind::Face) ? ItemKind::Face : ItemKind::Cake;
    if (zOf(ending) <= zOf(ItemKind::EndLine))
        top.Fail("items", std::string("the ") + KindName(ending) + " (z " + Num(zOf(ending)) +
                              ") must stand beyond the endline (z " + Num(zOf(ItemKind::EndLine)) +
                              ")");
    return level;
}

LevelPlan LoadLevelFile(const std::filesystem::path& file, const LevelRules& rules) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LevelError(file.string() + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseLevel(ss.str(), file.string(), rules);
}

LevelPlan Mirrored(const LevelPlan& level) {
    LevelPlan m = level;
    for (LevelItem& it : m.items) {
        it.x = -it.x;
        if (it.moving) {
            it.moveFrom = -it.moveFrom;
            it.moveTo = -it.moveTo;
        }
        if (it.kind == ItemKind::Swing) {
            it.posX = -(it.posX + it.swingLength);
            it.x = it.posX;
        }
        if (it.kind == ItemKind::Shop || it.kind == ItemKind::Sell || it.kind == ItemKind::Customer)
            it.side = -it.side;
    }
    return m;
}

std::filesystem::path BuiltInLevelDirectory() {
    return std::filesystem::path(SUGARLOOP_CONTENT_DIR) / "levels";
}

LevelCatalog LoadCatalog(const std::filesystem::path& catalogFile, const LevelRules& rules) {
    std::ifstream in(catalogFile, std::ios::binary);
    if (!in) throw LevelError(catalogFile.string() + ": cannot be read");
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::parse_error& e) {
        throw LevelError(catalogFile.string() + ": not valid JSON: " + e.what());
    }
    LevelCatalog cat;
    const auto dir = catalogFile.parent_path();
    if (!doc.is_object())
        throw LevelError(catalogFile.string() + ": the catalog must be a JSON object");
    auto list = [&](const char* key, std::vector<LevelPlan>& out) {
        if (!doc.contains(key) || !doc.at(key).is_array())
            throw LevelError(catalogFile.string() + ": field \"" + key +
                             "\": must be a list of level files");
        for (const json& f : doc.at(key)) {
            const std::string where =
                catalogFile.string() + ": " + key + " entry " + std::to_string(out.size());
            // A file name, or {"file": …, "mirror": true, "name": …} for a mirrored copy.
            auto load = [&](const std::string& name) {
                try {
                    return LoadLevelFile(dir / name, rules);
                } catch (const LevelError& e) {
                    throw LevelError(where + ": " + e.what());
                }
            };
            if (f.is_string()) {
                out.push_back(load(f.get<std::string>()));
                continue;
            }
            if (!f.is_object() || !f.contains("file") || !f.at("file").is_string())
                throw LevelError(where + ": " + f.dump() +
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
            if (f.contains("name")) {
                if (!f.at("name").is_string())
                    throw LevelError(where + ": field \"name\": must be a text");
                plan.name = f.at("name").get<std::string>();
            }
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
