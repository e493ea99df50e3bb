// The window itself: what the renderer puts on screen and how SDL's mouse events reach the
// on-screen buttons. Runs under Xvfb with software GL.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "display.hpp"
#include "engine/app/application.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "front/gl.hpp"
#include "front/input_bridge.hpp"
#include "front/renderer.hpp"
#include "front/sdl_audio.hpp"
#include "front/ui_renderer.hpp"
#include "front/window_app.hpp"
#include "quiet_options.hpp"

using namespace engine;

namespace {

// Channels run from 0 to 255, as read back from the frame.
struct Rgb {
    int r, g, b;
};

// Clamps before scaling, so a channel above 1 becomes 255 instead of running past it; 0.2 becomes
// 51. Alpha is dropped.
Rgb ToRgb(Color c) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return {b(c.r), b(c.g), b(c.b)};
}

// All three channels must be within the tolerance, so a shift in hue fails even when the
// brightness agrees.
bool Near(Rgb a, Rgb b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// The colour scaled by a light factor of at least `minLight` (a slanted face gets a bit less).
bool LitNear(Rgb a, Color c, float minLight) {
    // One factor has to fit all three channels, so a different hue does not pass as a darker
    // shade. A step of 0.01 moves a channel by at most 2.55, inside the tolerance of 3, so no
    // shade falls between two steps.
    for (float k = 1.f; k >= minLight - 1e-6f; k -= 0.01f)
        if (Near(a, ToRgb({c.r * k, c.g * k, c.b * k, 1}), 3)) return true;
    return false;
}

// Counts button clicks through a named operation, as scene bindings do.
struct ClickCounter : Behaviour<ClickCounter> {
    int clicks = 0;
    // The name is what a button's binding refers to, so it has to match the string passed to
    // AddBinding.
    void DeclareOperations(Operations& ops) override {
        ops.Call("Count", [this] { ++clicks; });
    }
};

// Opens a window on a small world for each test: a camera five units back from the origin, where
// the tests put their shapes, and one light. Tests change the scene, call Grab and then look at
// single pixels with At or Centre. Without a display SetUp ends before app and camera are set, so
// a derived SetUp has to check for the skip before it uses them.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        world.MakeCurrent();
        front::RunOptions o = fronttest::QuietRunOptions();
        app = std::make_unique<front::WindowApp>(world, o);
        Node* camNode = world.CreateNode("Main Camera");
        camNode->tag = "MainCamera";
        camNode->SetPosition({0, 0, -5});
        camera = camNode->AddComponent<Camera>();
        camera->backgroundColor = background;
        camera->fieldOfView = 40;
        // The light shines along the camera's view, so faces towards the camera are fully lit.
        world.CreateNode("Light")->AddComponent<Light>();
    }

    // Runs a frame, then draws it again and reads the picture back (rows bottom-up).
    void Grab() {
        app->Step();
        auto& w = app->window();
        width = w.drawableWidth();
        height = w.drawableHeight();
        // A back buffer's content is undefined after a swap, so the pixels are read straight after
        // a fresh draw and not from what Step left behind.
        app->renderer().DrawFrame(world, w.view(), width, height);
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        // Rows are packed without padding, as At expects when it takes a row to be width * 4
        // bytes.
        front::gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        front::gl::ReadBuffer(GL_BACK);
        front::gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // Needs a Grab first and a point inside the picture, as there is no bounds check. In a picture
    // 540 wide, (3, 3) starts at byte (3 * 540 + 3) * 4 = 6492.
    Rgb At(int x, int y) const {  // y from the bottom
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Rgb Centre() const { return At(width / 2, height / 2); }

    // The three channels differ, so a swap of red and blue would show up in the background checks.
    Color background{0.10f, 0.20f, 0.30f, 1};
    World world;
    // Declared after world so that it is destroyed before the world it was built on.
    std::unique_ptr<front::WindowApp> app;
    Camera* camera = nullptr;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

TEST_F(WindowTest, ShapesShowTheirLitColourAndHiddenOnesAreNotDrawn) {
    struct Case {
        PrimitiveType shape;
        Vector3 euler;
    };
    // The plane is turned by 90 degrees to face the camera; the other shapes show it a lit side as
    // they stand.
    const Case shapes[] = {{PrimitiveType::Box, {}},           {PrimitiveType::Sphere, {}},
                           {PrimitiveType::Cylinder, {}},      {PrimitiveType::Cone, {}},
                           {PrimitiveType::Torus, {}},         {PrimitiveType::Quad, {}},
                           {PrimitiveType::Plane, {-90, 0, 0}}};
    const Color red{0.8f, 0.2f, 0.2f, 1};
    for (const Case& k : shapes) {
        SCOPED_TRACE(static_cast<int>(k.shape));
        Node* n = world.CreateNode("Shape");
        n->SetEulerAngles(k.euler);
        auto* r = n->AddComponent<MeshRenderer>(k.shape, Material::Create("Red", red));
        Grab();
        // Facing the light and the camera: (nearly) the full colour; inside-out winding would
        // show the unlit far side at half the colour instead.
        EXPECT_TRUE(LitNear(Centre(), red, 0.9f))
            << Centre().r << "," << Centre().g << "," << Centre().b;
        // Near the corner the background must show, so a shape that filled the whole picture would
        // fail.
        EXPECT_TRUE(Near(At(3, 3), ToRgb(background)));
        r->SetEnabled(false);
        Grab();
        EXPECT_TRUE(Near(Centre(), ToRgb(background))) << "a disabled renderer is not drawn";
        // Switched on again before the node is made inactive, so that the next picture tests the
        // inactive node alone.
        r->SetEnabled(true);
        n->SetActive(false);
        Grab();
        EXPECT_TRUE(Near(Centre(), ToRgb(background))) << "an inactive node is not drawn";
        // A frame is run after Destroy so that the next shape starts in a scene without this one.
        world.Destroy(n);
        Grab();
    }
}

TEST_F(WindowTest, SharedMaterialColourChangeShowsAtOnce) {
    auto mat = Material::Create("Shared", {0.2f, 0.8f, 0.2f, 1});
    world.CreateNode("Box")->AddComponent<MeshRenderer>(PrimitiveType::Box, mat);
    Grab();
    EXPECT_TRUE(Near(Centre(), ToRgb(mat->color), 4));
    // The renderer is not told of the change: it has to pick up the shared material's colour when
    // it draws the next frame.
    mat->color = {0.2f, 0.2f, 0.9f, 1};
    Grab();
    EXPECT_TRUE(Near(Centre(), ToRgb(mat->color), 4));
}

TEST_F(WindowTest, BlendWeightOpensTheMouth) {
    Node* faceNode = world.CreateNode("Face");
    faceNode->SetLocalScale({2, 2, 2});
    auto* face = faceNode->AddComponent<SkinnedMesh>(3);
    face->SetMaterial(Material::Create("Skin", {1, 0.85f, 0.7f, 1}));
    // Counts dark red pixels in the lower half of the picture, where the mouth is; rows start at
    // the bottom, so that half is y below height / 2.
    auto mouthPixels = [&] {
        Grab();
        int dark = 0;
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width; ++x) {
                Rgb p = At(x, y);
                // The skin is far too bright to pass. The background, about (26, 51, 77), fails on
                // green and blue and on having less red than green, and pure black fails the last
                // condition.
                if (p.r < 110 && p.g < 40 && p.b < 50 && p.r > p.g) ++dark;
            }
        return dark;
    };
    int closed = mouthPixels();
    face->SetBlendShapeWeight(2, 100);
    int open = mouthPixels();
    // Also gives the ratio below a meaning: with a closed count of 0, a single dark pixel would
    // pass as an opened mouth.
    EXPECT_GT(closed, 0) << "the mouth shows even when closed";
    EXPECT_GT(open, closed * 3) << "closed " << closed << " open " << open;
}

TEST_F(WindowTest, ViewKeepsPortraitAspectWithBarsInAWideWindow) {
    world.CreateNode("Box")->AddComponent<MeshRenderer>(PrimitiveType::Box,
                                                        Material::Create("White", Color::white()));
    SDL_SetWindowSize(app->window().sdl(), 1000, 960);
    // The X server resizes the window in its own time, so the size is polled for about 200 ms at
    // most, and events are pumped to let the change arrive.
    for (int i = 0; i < 20 && app->window().drawableWidth() != 1000; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    ASSERT_EQ(app->window().drawableWidth(), 1000) << "the X server did not resize the window";
    Grab();
    // At a height of 960 a 9:16 view is 540 wide, which leaves (1000 - 540) / 2 = 230 for the bar
    // on each side. The view covers x from 230 to 769, so 100 and 900 below lie in the bars and
    // 240 just inside the view.
    EXPECT_EQ(app->window().view(), (front::ViewRect{230, 0, 540, 960}));
    EXPECT_EQ(world.input().screenSize(), (Vector2{540, 960})) << "the engine's screen is the view";
    EXPECT_TRUE(Near(At(100, 480), {0, 0, 0})) << "bar";
    EXPECT_TRUE(Near(At(900, 480), {0, 0, 0})) << "bar";
    EXPECT_TRUE(Near(At(240, 10), ToRgb(background))) << "view";
}

// A canvas with one button bound to a counter, pressed through real SDL mouse events.
class ButtonPressTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip in the base SetUp returns from that function alone; going on from here would use
        // an app that was not created.
        if (IsSkipped()) return;
        Node* canvasNode = world.CreateNode("Canvas");
        canvasNode->AddComponent<Canvas>();
        buttonNode = world.CreateNode("PlayButton", canvasNode);
        auto* rect = buttonNode->AddComponent<RectPosition>();
        // With both anchors on one point the rectangle does not stretch and sizeDelta is its full
        // size. The point lies halfway across and a quarter of the way up.
        rect->anchorMin = rect->anchorMax = {0.5f, 0.25f};
        rect->sizeDelta = {400, 160};
        rect->SetAnchoredPosition({0, 0});
        buttonNode->AddComponent<Image>()->color = {0.9f, 0.4f, 0.6f, 1};
        button = buttonNode->AddComponent<Button>();
        counter = world.CreateNode("Counter")->AddComponent<ClickCounter>();
        button->onClick.AddBinding(counter, "Count");
        app->Step();  // the canvas takes the window's screen size
    }
    // Takes a point in the engine's screen coordinates and queues a left button event at the
    // matching place in the window. The event waits until the next app->Step() or Grab() handles
    // it. The function returns void because ASSERT_EQ needs that, and a failure in it ends this
    // helper but not the calling test.
    void Push(Uint32 type, Vector2 screen) {
        Vector2 w = app->window().ScreenToWindow(screen);
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(app->window().sdl());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(std::lround(w.x));
        e.button.y = static_cast<Sint32>(std::lround(w.y));
        // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a
        // negative value on an error.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // In the engine's screen coordinates, as Push expects, and valid once a frame has given the
    // canvas its size.
    Vector2 ButtonCentre() const {
        return buttonNode->GetComponent<RectPosition>()->ScreenRect().center();
    }

    Node* buttonNode = nullptr;
    Button* button = nullptr;
    ClickCounter* counter = nullptr;
};

TEST_F(ButtonPressTest, MousePressOnTheButtonRunsItsBinding) {
    // Offsets in shares of the button's size on screen.
    struct Case {
        const char* what;
        bool interactable, active;
        Vector2 down, up;
        int clicks;
    };
    // Offsets count from the centre, so 0.5 is the edge: -0.45 and 0.4 are still inside and 0.6 is
    // just outside. With a height of 160, 0.6 is 96 from the centre while the edge is at 80. The
    // case with an upward offset of 3 presses on the button but lets go far above it, which must
    // not count as a click.
    const Case cases[] = {
        {"press and release on it", true, true, {0, 0}, {0, 0}, 1},
        {"near its corner", true, true, {-0.45f, 0.4f}, {-0.45f, 0.4f}, 1},
        {"just outside it", true, true, {0, 0.6f}, {0, 0.6f}, 0},
        {"released elsewhere", true, true, {0, 0}, {0, 3}, 0},
        {"not interactable", false, true, {0, 0}, {0, 0}, 0},
        {"inactive", true, false, {0, 0}, {0, 0}, 0},
    };
    // Taken once while the button is active, so the inactive case still aims at the place where
    // the button would be.
    const engine::UiRect rect = buttonNode->GetComponent<RectPosition>()->ScreenRect();
    ASSERT_GT(rect.width(), 10.f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        counter->clicks = 0;
        button->interactable = k.interactable;
        buttonNode->SetActive(k.active);
        Vector2 c = rect.center();
        Push(SDL_MOUSEBUTTONDOWN, {c.x + k.down.x * rect.width(), c.y + k.down.y * rect.height()});
        // The press and the release get a frame each, so the button is seen held before it is let
        // go.
        app->Step();
        Push(SDL_MOUSEBUTTONUP, {c.x + k.up.x * rect.width(), c.y + k.up.y * rect.height()});
        app->Step();
        EXPECT_EQ(counter->clicks, k.clicks);
        buttonNode->SetActive(true);
    }
    // The press also reached the engine's pointer.
    EXPECT_FALSE(world.input().GetMouseButtonHeld());
}

TEST_F(ButtonPressTest, HeldButtonIsDrawnDarker) {
    Vector2 c = ButtonCentre();
    Grab();
    // The engine's point is used directly as a pixel position. That needs a view that starts at
    // the picture's origin, as it does in a window without bars.
    Rgb idle = At(static_cast<int>(c.x), static_cast<int>(c.y));
    Push(SDL_MOUSEBUTTONDOWN, c);
    Grab();
    Rgb held = At(static_cast<int>(c.x), static_cast<int>(c.y));
    EXPECT_LT(held.r, idle.r - 20);
    // Made not interactable between the press and the release, so the release must not count as a
    // click, and the last picture shows the disabled look with the mouse button up.
    button->interactable = false;
    Push(SDL_MOUSEBUTTONUP, c);
    Grab();
    Rgb dimmed = At(static_cast<int>(c.x), static_cast<int>(c.y));
    EXPECT_LT(dimmed.r, idle.r - 40) << "a button that cannot be pressed is dimmed";
    EXPECT_EQ(counter->clicks, 0);
}

}  // namespace

namespace {

// Plays sounds through the backend that the window app installs, and follows the number of voices
// as sources start, run out and are made inactive. It builds its own app with the default sound
// setting.
TEST(WindowSoundTest, GameSoundsPlayThroughSdlAndFollowTheirSources) {
    REQUIRE_DISPLAY();
    World world;
    world.MakeCurrent();
    front::RunOptions o;
    o.window.vsync = false;
    o.paceToWallClock = false;
    front::WindowApp app(world, o);
    // The cast gives null when another backend is in use, and then the test is skipped.
    auto* mixer = dynamic_cast<front::SdlAudioBackend*>(&world.audio().backend());
    if (!mixer) GTEST_SKIP() << "no audio device here (SDL_AUDIODRIVER=dummy gives one)";
    EXPECT_EQ(world.audio().recording(), nullptr) << "the recording backend is replaced";

    Node* n = world.CreateNode("Music");
    auto* music = n->AddComponent<AudioSource>();
    // Keeps the source from starting on its own, so the Play call below accounts for the music's
    // one voice.
    music->playOnAwake = false;
    music->SetClip(AudioClip::Make("s_music", 8.f));
    music->SetLoop(true);
    music->Play();
    auto* sfx = world.CreateNode("Sfx")->AddComponent<AudioSource>();
    sfx->PlayOneShot(AudioClip::Make("s_stackAdd", 0.15f));
    EXPECT_EQ(mixer->voiceCount(), 2u);
    // Without pacing to the wall clock these frames may take hardly any time, so the wait for the
    // blip to end is done with real delays of up to a second in all.
    for (int i = 0; i < 30; ++i) app.Step();
    // The blip is over after half a second of audio; the music loops on until stopped.
    for (int i = 0; i < 100 && mixer->voiceCount() > 1; ++i) SDL_Delay(10);
    EXPECT_EQ(mixer->voiceCount(), 1u);
    n->SetActive(false);
    EXPECT_EQ(mixer->voiceCount(), 0u) << "deactivating the source stops its sound";
}

}  // namespace

namespace {

// Hears the back key and the pause notifications, as game components do.
struct AppWatcher : Behaviour<AppWatcher> {
    int backs = 0;
    std::vector<bool> pauses;
    // Counts the frames in which the key reads as newly pressed, so a key seen as down again in a
    // second frame would raise the count to 2.
    void Update() override {
        if (world().input().GetKeyDown(Key::Escape)) ++backs;
    }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// Queues the press and the release together, so a single Step finds both and the press must not
// get lost because the release is already there. SDL copies the event when it is pushed, which
// lets one struct serve for both.
void PushKey(SDL_Window* window, SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// The event's data fields stay 0; the focus events sent with it carry nothing in them.
void PushWindowEvent(SDL_Window* window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = event;
    SDL_PushEvent(&e);
}

TEST(WindowKeysTest, EscapeIsTheBackKeyFocusPausesAndF12SavesAPicture) {
    REQUIRE_DISPLAY();
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    fs::path pictures = fs::temp_directory_path() / ("sl-pictures-" + std::to_string(getpid()));
    fs::create_directories(pictures);
    // Sends the saved picture to an empty folder of the test's own, which is what allows the check
    // below to expect exactly one file.
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);

    World world;
    world.MakeCurrent();
    front::RunOptions o;
    o.sound = false;
    o.window.vsync = false;
    o.paceToWallClock = false;
    front::WindowApp app(world, o);
    auto* watcher = world.CreateNode("Watcher")->AddComponent<AppWatcher>();
    SDL_Window* win = app.window().sdl();
    app.Step();

    PushKey(win, SDLK_ESCAPE);
    // The second Step is there to catch a press that is reported again in the following frame.
    app.Step();
    app.Step();
    EXPECT_EQ(watcher->backs, 1) << "one press, seen in one frame";

    PushWindowEvent(win, SDL_WINDOWEVENT_FOCUS_LOST);
    app.Step();
    EXPECT_TRUE(world.app().isPaused());
    PushWindowEvent(win, SDL_WINDOWEVENT_FOCUS_GAINED);
    app.Step();
    EXPECT_FALSE(world.app().isPaused());
    // The X server may send focus changes of its own; ours are the last two.
    ASSERT_GE(watcher->pauses.size(), 2u);
    EXPECT_EQ(std::vector<bool>(watcher->pauses.end() - 2, watcher->pauses.end()),
              (std::vector<bool>{true, false}));

    PushKey(win, SDLK_F12);
    app.Step();
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(pictures)) saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].extension(), ".png");
    // A size over 1000 bytes rules out an empty file or a bare header.
    EXPECT_GT(fs::file_size(saved[0]), 1000u);
    EXPECT_EQ(watcher->backs, 1) << "F12 is not a game key";
    unsetenv("XDG_PICTURES_DIR");
    fs::remove_all(pictures);
}

}  // namespace

namespace {

TEST_F(WindowTest, MeshOnAScreenCanvasShowsOverItsPanel) {
    Node* canvasNode = world.CreateNode("Canvas");
    canvasNode->AddComponent<Canvas>();
    Node* panel = world.CreateNode("Panel", canvasNode);
    auto* rect = panel->AddComponent<RectPosition>();
    // Anchors at opposite corners with a sizeDelta of 0 stretch the panel over the whole canvas.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    panel->AddComponent<Image>()->color = {0.1f, 0.7f, 0.2f, 1};
    Node* preview = world.CreateNode("Image3D", panel);
    // On a screen canvas lengths are in canvas units, so the box needs a scale in the hundreds to
    // be visible at all.
    preview->SetLocalScale({300, 300, 300});
    preview->SetLocalEulerAngles({20, 30, 0});
    const Color pink{0.9f, 0.4f, 0.6f, 1};
    auto* mesh =
        preview->AddComponent<MeshRenderer>(PrimitiveType::Box, Material::Create("Pink", pink));
    Grab();
    Rgb centre = Centre();
    // The box is tilted away from the light, so down to half the full colour is accepted. The
    // panel is drawn unlit and must match its colour closely: 0.1, 0.7 and 0.2 give 26, 179 and
    // 51.
    EXPECT_TRUE(LitNear(centre, pink, 0.5f)) << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_TRUE(Near(At(10, 10), {26, 179, 51})) << "the panel around it";
    preview->SetActive(false);
    Grab();
    EXPECT_TRUE(Near(Centre(), {26, 179, 51})) << "a hidden preview is not drawn";
    // Shown again before the mesh is disabled, so that the last picture depends on the renderer's
    // own switch.
    preview->SetActive(true);
    mesh->SetEnabled(false);
    Grab();
    EXPECT_TRUE(Near(Centre(), {26, 179, 51}));
}

// Large text: screen text is drawn at the application's text scale, world text is not.
TEST_F(WindowTest, ScreenTextGrowsWithThePlayersTextSize) {
    Node* canvasNode = world.CreateNode("Canvas");
    canvasNode->AddComponent<Canvas>();
    Node* label = world.CreateNode("Label", canvasNode);
    auto* rect = label->AddComponent<RectPosition>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    auto* text = label->AddComponent<Text>();
    text->text = "HH";
    text->fontSize = 120;
    // Rows holding a bright pixel: the height of the letters.
    auto inked = [&] {
        Grab();
        int rows = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (const Rgb p = At(x, y); p.r > 200 && p.g > 200 && p.b > 200) {
                    ++rows;
                    break;
                }
        return rows;
    };
    const int normal = inked();
    ASSERT_GT(normal, 20) << "the letters are drawn";
    EXPECT_EQ(app->renderer().ui().textScale(), 1.f);
    world.app().textScale = 1.25f;
    const int large = inked();
    EXPECT_EQ(app->renderer().ui().textScale(), 1.25f);
    // Rows are whole numbers and the letters' edges are smoothed, so the ratio has some room: 80
    // rows should become 100, and 94 to 106 would pass.
    EXPECT_NEAR(static_cast<double>(large) / normal, 1.25, 0.08) << normal << " -> " << large;
    world.app().textScale = 1.f;
    EXPECT_EQ(inked(), normal) << "back to normal";
}

}  // namespace

namespace {

// A donut built as the game's templates build them (a dough ring whose look is a donut, its
// juice layers and toppings as children that are its decorations), seen from above.
class DonutPictureTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        Node* camNode = camera->node().parent() ? nullptr : &camera->node();
        ASSERT_NE(camNode, nullptr);
        // Six units straight above the donut and pitched by 90 degrees to look down, so the ring
        // lies flat around the middle of the picture.
        camNode->SetPosition({0, 6, 0});
        camNode->SetEulerAngles({90, 0, 0});
        // The sun straight above.
        world.FindObjectOfType<Light>()->node().SetEulerAngles({90, 0, 0});
        donut = world.CreateNode("Dounut_Classic");
        donut->SetLocalScale({2, 2, 2});
        donut->AddComponent<MeshRenderer>(PrimitiveType::Torus, Material::Create("Fried", fried))
            ->look.model = MeshModel::Donut;
        Node* juice = world.CreateNode("Juice", donut);
        top = world.CreateNode("TopJuice", juice);
        // Local to the donut, which is scaled by 2: 0.22 puts the glaze 0.44 above the centre in
        // the world, and 0.3 puts the sprinkles at 0.6.
        top->SetLocalPosition({0, 0.22f, 0});
        top->SetLocalScale({1, 0.2f, 1});
        top->AddComponent<MeshRenderer>(PrimitiveType::Torus, Material::Create("Glaze", glaze))
            ->look.decoration = true;
        // The glaze and the sprinkles start hidden, so a test can add one layer at a time and
        // compare the pictures.
        top->SetActive(false);
        sprinkles = world.CreateNode("Sprinkles", donut);
        sprinkles->SetLocalPosition({0, 0.3f, 0});
        sprinkles->SetLocalScale({0.9f, 0.03f, 0.9f});
        sprinkles
            ->AddComponent<MeshRenderer>(PrimitiveType::Cylinder,
                                         Material::Create("Sprinkles", {0.98f, 0.98f, 0.4f, 1}))
            ->look = {.model = MeshModel::Sprinkles, .decoration = true};
        sprinkles->SetActive(false);
    }
    // The pixel over a point of the donut's ring (world coordinates).
    Rgb Over(Vector3 p) const {
        // Viewport coordinates run from 0 to 1 with y going up, which matches rows that start at
        // the bottom. The point must be in view, as At does not check its range, and a Grab must
        // have filled the picture.
        Vector3 v = camera->WorldToViewportPoint(p);
        return At(static_cast<int>(v.x * static_cast<float>(width)),
                  static_cast<int>(v.y * static_cast<float>(height)));
    }
    // Distinct bright colours among the pixels over the ring.
    int RingColours() const {
        // Samples 64 angles at three radii, 192 points in all. A pixel counts as a new colour when
        // it differs by more than 25 in some channel from each one kept so far, so small changes
        // in shading do not add up to many colours.
        std::vector<Rgb> seen;
        for (int k = 0; k < 64; ++k) {
            float a = 6.2831853f * static_cast<float>(k) / 64.f;
            for (float r : {0.55f, 0.66f, 0.77f}) {
                Rgb p = Over({r * std::cos(a), 0.4f, r * std::sin(a)});
                bool known = false;
                for (const Rgb& q : seen) known = known || Near(p, q, 25);
                if (!known) seen.push_back(p);
            }
        }
        return static_cast<int>(seen.size());
    }

    const Color fried{0.72f, 0.45f, 0.18f, 1}, glaze{0.40f, 0.22f, 0.12f, 1};
    Node* donut = nullptr;
    Node* top = nullptr;
    Node* sprinkles = nullptr;
};

TEST_F(DonutPictureTest, TopShowsTheGlazeOnceGlazedAndSprinklesInManyColours) {
    // The same radius as the middle one in RingColours, about halfway across the dough.
    const Vector3 ringTop{0.66f, 0.4f, 0};  // over the ring, right of the hole
    Grab();
    EXPECT_TRUE(LitNear(Over(ringTop), fried, 0.6f)) << "a fried donut shows its dough";
    // A factor as low as 0.3 is tried, so dough in deep shade would also be noticed in the hole.
    EXPECT_FALSE(LitNear(Over({0, 0, 0}), fried, 0.3f)) << "the hole is open";
    top->SetActive(true);
    Grab();
    Rgb p = Over(ringTop);
    EXPECT_TRUE(LitNear(p, glaze, 0.6f)) << p.r << "," << p.g << "," << p.b << ": the glaze on top";
    // Counted with the glaze already on, so shades that the glazed ring shows by itself are not
    // credited to the sprinkles.
    const int plain = RingColours();
    sprinkles->SetActive(true);
    Grab();
    EXPECT_GE(RingColours(), plain + 3) << "sprinkles add candy colours on the top";
}

}  // namespace
