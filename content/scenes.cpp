// The boot, splash and restart scenes, the persistent objects and the scene registry.
#include "engine/core/scenes.hpp"

#include <memory>

#include "content/build_util.hpp"
#include "content/content.hpp"
#include "content/content_state.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/data.hpp"
#include "game/flow/smooth_loader.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/start_game.hpp"
#include "game/services/max_ads_manager.hpp"
#include "game/services/remote_config_reader.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop::content {

using engine::Node;
using engine::World;

// Every clip is made under the same name as the field that holds it, so a new sound needs its
// field name and its string kept in step.
SoundClips::SoundClips() {
    using engine::AudioClip;
    s_knifeCut = AudioClip::Make("s_knifeCut", 0.4f);
    s_stackAdd = AudioClip::Make("s_stackAdd", 0.2f);
    s_levelComplete = AudioClip::Make("s_levelComplete", 1.5f);
    s_levelFail = AudioClip::Make("s_levelFail", 1.2f);
    s_coinAdd = AudioClip::Make("s_coinAdd", 0.3f);
    s_music = AudioClip::Make("s_music", 32.f);
    s_chewingSound = AudioClip::Make("s_chewingSound", 0.5f);
    s_crowdSound = AudioClip::Make("s_crowdSound", 2.f);
    s_pass = AudioClip::Make("s_pass", 0.3f);
    s_fry = AudioClip::Make("s_fry", 0.8f);
    s_thief = AudioClip::Make("s_thief", 0.6f);
    s_special = AudioClip::Make("s_special", 1.f);
    s_reward = AudioClip::Make("s_reward", 1.f);
    s_addcash = AudioClip::Make("s_addcash", 0.8f);
}

// Takes both limits from the real material list and template names instead of the defaults in
// LevelRules, so a level file is checked against what the scenes can actually supply. Adding a
// juice material widens the accepted materialIndex range without an edit here.
LevelRules SceneLevelRules() {
    // Static, so the materials are built on the first call only and later calls just read the size
    // again.
    static const Palette palette;
    LevelRules r;
    r.donutMaterials = static_cast<int>(palette.donutMaterials.size());
    r.donutTemplates = static_cast<int>(kDonutTemplateNames.size());
    return r;
}

// Tests each of the three objects on its own and creates only those that are absent, so running
// the boot scene again does not add a second set.
void EnsurePersistentObjects(World& w) {
    if (!Data::HasInstance()) {
        Node* root = w.CreateNode(Data::kNodeName);
        // The node stays inactive until AdsManager is set and its component added, so nothing that
        // runs on activation can find the field empty.
        root->SetActive(false);
        auto* data = root->AddComponent<Data>();
        data->AdsManager = w.CreateNode("AdsManager", root);
        data->AdsManager->AddComponent<MaxAdsManager>();
        root->SetActive(true);
    }
    if (!RemoteConfigReader::Instance) {
        w.CreateNode("RemoteConfigReader")->AddComponent<RemoteConfigReader>();
    }
    if (!SoundManager::Instance) {
        Node* root = w.CreateNode("SoundManager");
        // Inactive for the same reason as the Data node: both audio sources must be assigned
        // before SoundManager goes live.
        root->SetActive(false);
        auto* sound = root->AddComponent<SoundManager>();
        auto* effects = w.CreateNode("Effects", root)->AddComponent<engine::AudioSource>();
        // Neither source may start by itself when the root is activated below; playing is left to
        // SoundManager.
        effects->playOnAwake = false;
        auto* music = w.CreateNode("Music", root)->AddComponent<engine::AudioSource>();
        music->playOnAwake = false;
        music->SetLoop(true);
        music->SetVolume(0.6f);
        sound->EffectsSource = effects;
        sound->MusicSource = music;
        root->SetActive(true);
    }
}

namespace {

// A loading screen: a camera, a canvas with a title, the bar and its percentage text.
struct LoadingScreen {
    Node* canvas;
    engine::Slider* bar;
    engine::Text* percent;
};

// Returns with the canvas still inactive. The caller attaches its loader first and then has to
// activate the canvas, or the screen stays dark.
LoadingScreen BuildLoadingScreen(World& w, const char* title) {
    Node* cam = w.CreateNode("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>()->backgroundColor = {1.f, 0.8235295f, 1.f, 1.f};

    Node* canvas = w.CreateNode("LoadingCanvas");
    canvas->SetActive(false);
    canvas->AddComponent<engine::Canvas>();
    auto widget = [&](const char* name, engine::Vector2 anchor, engine::Vector2 size) {
        Node* n = w.CreateNode(name, canvas);
        auto* r = n->AddComponent<engine::RectPosition>();
        // Both anchors share one point, a fraction of the canvas, and the offset is zero. The
        // heights 0.62, 0.4 and 0.34 therefore stack the title, the bar and the percentage from
        // top to bottom.
        r->anchorMin = r->anchorMax = anchor;
        r->sizeDelta = size;
        r->SetAnchoredPosition({0, 0});
        return n;
    };
    auto* heading = widget("Title", {0.5f, 0.62f}, {1000, 200})->AddComponent<engine::Text>();
    heading->text = title;
    heading->fontSize = 110;
    heading->bold = true;
    Node* barNode = widget("ProgressBar", {0.5f, 0.4f}, {700, 50});
    barNode->AddComponent<engine::Image>()->color = {1, 1, 1, 0.6f};
    auto* bar = barNode->AddComponent<engine::Slider>();
    auto* percent = widget("Percent", {0.5f, 0.34f}, {400, 80})->AddComponent<engine::Text>();
    percent->fontSize = 48;
    percent->text = "0%";
    return {canvas, bar, percent};
}

// Builds the same screen for the splash and restart scenes, which differ only in the loader type.
// Loader needs the fields progressBar and m_LoadingText, to which the slider and the text are
// assigned.
template <class Loader>
void BuildLoaderScene(World& w, const char* title) {
    LoadingScreen screen = BuildLoadingScreen(w, title);
    // Created under the inactive canvas, so the loader is not active while its two fields are
    // still unset.
    Node* loaderNode = w.CreateNode("Loader", screen.canvas);
    auto* loader = loaderNode->AddComponent<Loader>();
    loader->progressBar = screen.bar;
    loader->m_LoadingText = screen.percent;
    // Has to come last: from here on the loader may run and use the bar and the text.
    screen.canvas->SetActive(true);
}

}  // namespace

// With no regular levels in the options, both lists come from the built-in catalog and any bonus
// levels passed in are ignored. Otherwise both lists come from the options and the catalog is not
// read. The levels are settled before the first Register call, so an exception from LoadCatalog
// leaves no scene registered.
void RegisterScenes(World& world, ContentOptions options) {
    // Shared because the gameplay builder outlives this function: its lambda holds a copy of the
    // pointer, which keeps the plans alive and gives every build of that scene the same state.
    auto state = std::make_shared<ContentState>();
    if (options.regular.empty()) {
        LevelCatalog cat = LoadCatalog(BuiltInLevelDirectory() / "catalog.json", SceneLevelRules());
        state->regular = std::move(cat.regular);
        state->bonus = std::move(cat.bonus);
    } else {
        state->regular = std::move(options.regular);
        state->bonus = std::move(options.bonus);
    }
    if (state->bonus.empty())
        state->bonus = {state->regular.front()};  // a bonus request needs a level

    engine::SceneManager& scenes = world.scenes();
    scenes.Register(kBootScene, "Boot", [](World& w) {
        // Before anything of the game reads its saved values.
        Saved::RepairStoredTypes();
        EnsurePersistentObjects(w);
        // Last in the boot order, so the persistent objects exist before StartGame is created.
        w.CreateNode("StartGame")->AddComponent<StartGame>();
    });
    scenes.Register(kSplashScene, "Splash",
                    [](World& w) { BuildLoaderScene<SmoothLoader>(w, "SUGARLOOP"); });
    scenes.Register(kGameplayScene, "Gameplay",
                    [state](World& w) { BuildGameplayScene(w, state); });
    scenes.Register(kRestartScene, "Restart",
                    [](World& w) { BuildLoaderScene<SmoothRestart>(w, "SUGARLOOP"); });
}

}  // namespace sugarloop::content
