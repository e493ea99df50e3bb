/*
 * Describes the running game as JSON in two sizes: a snapshot with the head, its chain, the panels
 * on screen and the shared state, and a shorter result with the chain and the money. Both find the
 * head through the game manager and read prices and decorations with the same helpers, so a donut
 * is described alike in each. Stored preferences pass through the redaction of the world's
 * services on their way into either report.
 */
#include "app/autoplay/game_report.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "app/autoplay/script.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_watch.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/snake_body.hpp"
#include "game/flow/game_manager.hpp"
#include "game/services/game_services.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sim {

using nlohmann::json;

namespace {

json Vec(engine::Vector3 v) {
    return json::array({v.x, v.y, v.z});
}

// Names come in the order of the table below, not the order things were added: hasNuts and
// hasTopJuice give ["topJuice","nuts"]. A node without a SnakeBody or a layer gives [].
json Decorations(const engine::Node& donut) {
    // Made an array at once because a default json is null, and a plain donut would then be
    // written as null.
    json out = json::array();
    auto* body = donut.GetComponent<sugarloop::SnakeBody>();
    if (!body || !body->donutLayer) return out;
    const auto& l = *body->donutLayer;
    const std::pair<bool, const char*> flags[] = {{l.hasBottomJuice, "bottomJuice"},
                                                  {l.hasTopJuice, "topJuice"},
                                                  {l.hasNuts, "nuts"},
                                                  {l.hasStrawberry, "strawberry"},
                                                  {l.hasStrawberryCream, "cream"},
                                                  {l.hasBunties, "bunties"},
                                                  {l.hasSprinkles, "sprinkles"},
                                                  {l.hasCherry, "cherry"},
                                                  {l.hasBanana, "banana"},
                                                  {l.hasPine, "pine"},
                                                  {l.hasPlate, "plate"}};
    for (const auto& [on, name] : flags)
        if (on) out.push_back(name);
    return out;
}

int Price(const engine::Node& donut) {
    auto* body = donut.GetComponent<sugarloop::SnakeBody>();
    return body ? body->m_price : 0;
}

json SharedState() {
    const sugarloop::RunState& s = sugarloop::RunState::Current();
    // Pairs that begin with a string make nlohmann build an object; one entry of another shape
    // would turn the whole list into an array.
    return {{"IsPlayerMoving", s.IsPlayerMoving},
            {"LevelStarted", s.LevelStarted},
            {"LevelLoaded", s.LevelLoaded},
            {"CurrentCash", s.CurrentCash},
            {"TotalCash", s.TotalCash},
            {"AdsCounter", s.AdsCounter},
            {"RestartAdsCounter", s.RestartAdsCounter},
            {"LevelFailed", s.LevelFailed},
            {"bonusLevel", s.bonusLevel},
            {"revive", s.revive},
            {"canShowAd", s.canShowAd},
            {"isRewardedAdReady", s.isRewardedAdReady},
            {"isInterstitialAdReady", s.isInterstitialAdReady},
            {"AdsRemoved", s.AdsRemoved},
            {"magnetAd", s.magnetAd},
            {"magnetRecieved", s.magnetRecieved},
            {"shieldRecieved", s.shieldRecieved},
            {"scoreToAdd", s.scoreToAdd},
            {"Haptic", s.Haptic},
            {"Sound", s.Sound},
            {"Music", s.Music},
            {"m_cash", s.m_cash}};
}

// Null when there is no manager or it has no player, so callers test it before use.
sugarloop::SnakeController* Head() {
    sugarloop::GameManager* gm = sugarloop::GameManager::inst.get();
    return gm ? gm->PlayerController.get() : nullptr;
}

// The redaction of the services attached to the world (none: nothing of theirs to hide).
const sdk::ads::IdRedaction& RedactionOf(const engine::World& w) {
    // Static, since the function returns a reference and a plain local would be gone by then.
    static const sdk::ads::IdRedaction none;
    const sugarloop::GameServices* services = sugarloop::GameServices::Of(w);
    return services ? services->redaction() : none;
}

}  // namespace

std::string ShownPref(std::string_view key, std::string value,
                      const sdk::ads::IdRedaction& redaction) {
    // A key with a hidden value gets that text whatever is stored, even when the redaction is
    // empty.
    if (const auto hidden = sugarloop::Saved::HiddenValueOf(key)) return std::string(*hidden);
    return redaction.empty() ? value : redaction(std::move(value));
}

json PrefsJson(const engine::Preferences& prefs, const sdk::ads::IdRedaction& redaction) {
    json entries = json::object();
    for (const engine::PrefEntry& e : prefs.Entries()) {
        // The name written out is the redacted one, while ShownPref gets the raw key, since
        // HiddenValueOf might not recognise a redacted one.
        const std::string key = redaction.empty() ? e.key : redaction(e.key);
        if (const std::string* text = std::get_if<std::string>(&e.value))
            entries[key] = ShownPref(e.key, *text, redaction);
        else
            std::visit([&](const auto& v) { entries[key] = v; }, e.value);
    }
    return entries;
}

// "head", "segments" and "dropped" are left out when there is no player, so a reader must expect
// them missing; the other keys are there in any scene.
json SnapshotJson(engine::World& w) {
    // Time is rounded to milliseconds: 12.34567 becomes 12345.67, then 12346, then 12.346.
    json out = {{"type", "snapshot"},
                {"time", std::round(w.time() * 1000.0) / 1000.0},
                {"frame", w.frameCount()},
                {"scene", w.scenes().activeIndex()}};
    if (sugarloop::SnakeController* head = Head()) {
        const engine::Node& n = head->node();
        auto* move = n.GetComponent<sugarloop::PlayerMovement>();
        out["head"] = {{"position", Vec(n.position())},
                       {"speed", move ? move->playerSpeed : 0.f},
                       {"moving", static_cast<bool>(sugarloop::GameConstants::IsPlayerMoving)},
                       {"progress", head->m_levelProgress}};
        json segments = json::array();
        // Empty links are skipped, so indexes can shift against BodyParts: with the second of
        // three gone, the third is written at index 1.
        for (const auto& ref : head->BodyParts) {
            const engine::Node* seg = ref.get();
            if (!seg) continue;
            json children = json::array();
            // Goes by each child's own switch, not the hierarchy's, so children of a hidden
            // segment can still be listed.
            for (const engine::Node* c : seg->children())
                if (c->activeSelf()) children.push_back(c->name);
            // Stays empty when no renderer is found or its first material slot holds nothing;
            // further slots are not looked at.
            std::string material;
            if (auto* r = seg->GetComponentInChildren<engine::MeshRenderer>())
                if (!r->materials.empty() && r->materials[0]) material = r->materials[0]->name;
            auto* body = seg->GetComponent<sugarloop::SnakeBody>();
            segments.push_back({{"name", seg->name},
                                {"baked", body && body->is_baked},
                                {"filled", body && body->is_filled},
                                {"position", Vec(seg->position())},
                                {"scale", Vec(seg->localScale())},
                                {"price", Price(*seg)},
                                {"decorations", Decorations(*seg)},
                                {"material", material},
                                {"visibleChildren", children}});
        }
        out["segments"] = segments;
        json dropped = json::array();
        for (const auto& ref : head->DroppedParts)
            if (const engine::Node* d = ref.get())
                dropped.push_back(
                    {{"name", d->name}, {"tag", d->tag}, {"position", Vec(d->position())}});
        out["dropped"] = dropped;
    }
    json panels = json::array();
    for (engine::Node* n : w.liveNodes()) {
        // A panel here is an active node with a RectPosition directly under a node with a Canvas.
        // A widget deeper down makes no entry of its own unless its parent has a Canvas too.
        const engine::Node* parent = n->parent();
        if (!n->activeInHierarchy() || !parent || !parent->GetComponent<engine::Canvas>() ||
            !n->GetComponent<engine::RectPosition>())
            continue;
        json texts = json::array();
        for (engine::Text* t : n->GetComponentsInChildren<engine::Text>())
            texts.push_back({{"node", t->node().name},
                             {"text", t->text},
                             {"color", engine::ColorHex(t->color)}});
        panels.push_back({{"panel", engine::NodePath(*n)}, {"texts", texts}});
    }
    out["panels"] = panels;
    // 100 counts when "Coins" has not been stored; ResultJson uses the same fallback, so the two
    // reports agree.
    out["coins"] = w.prefs().GetInt("Coins", 100);
    out["runMoney"] = static_cast<int>(sugarloop::SnakeController::m_cash);
    out["sharedState"] = SharedState();
    out["preferences"] = PrefsJson(w.prefs(), RedactionOf(w));
    return out;
}

// Unlike the snapshot's "segments", "chain" is present even without a player, as an empty array.
// The time goes through FormatNumber here, not the rounding to milliseconds.
json ResultJson(engine::World& w) {
    json chain = json::array();
    if (sugarloop::SnakeController* head = Head())
        for (const auto& ref : head->BodyParts)
            if (const engine::Node* seg = ref.get())
                chain.push_back({{"name", seg->name},
                                 {"price", Price(*seg)},
                                 {"decorations", Decorations(*seg)}});
    return {{"type", "result"},
            {"frames", w.frameCount()},
            {"time", FormatNumber(w.time())},
            {"scene", w.scenes().activeIndex()},
            {"runMoney", static_cast<int>(sugarloop::SnakeController::m_cash)},
            {"coins", w.prefs().GetInt("Coins", 100)},
            {"chain", chain},
            {"preferences", PrefsJson(w.prefs(), RedactionOf(w))}};
}

}  // namespace sim
