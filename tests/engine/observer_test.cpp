/*
 * Checks what a World tells its observer, and in which order: scene changes, button presses,
 * committed preferences and changes in the UI. Log turns each report into one line of text, so a
 * whole run is compared as a list of strings. Most reports reach it directly, while at the end of
 * a frame it hands the world and itself to UiWatch, whose findings come back through the same
 * Report. Log's world pointer has to be set before the first report, which reads the frame count
 * through it.
 */
#include "engine/core/observer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_watch.hpp"

using namespace engine;

namespace {

// Notes "frame kind node" for every report, and compares the UI at the end of each frame.
struct Log : Observer {
    const World* world = nullptr;
    std::vector<std::string> lines;
    UiWatch ui;
    void Report(std::string_view kind, const Node* node,
                std::initializer_list<ObservedField> fields) override {
        std::string line = std::to_string(world->frameCount()) + " " + std::string(kind);
        if (node) line += " " + NodePath(*node);
        // Only fields that hold a string are written. The number stored for a preference is
        // skipped, so its line reads "pref.set Coins" with no 7.
        for (const auto& f : fields)
            if (const auto* s = std::get_if<std::string>(&f.value)) line += " " + *s;
        lines.push_back(line);
    }
    void EndOfFrame(const World& w) override { ui.Compare(w, *this); }
};

}  // namespace

TEST(Observer, HearsScenesPressesCommittedPreferencesAndUiChangesInOrder) {
    World w;
    Log log;
    log.world = &w;
    w.SetObserver(&log);
    Text* label = nullptr;
    Button* button = nullptr;
    // The builder fills in the two pointers through its captures, so they stay null until the
    // scene has been activated.
    w.scenes().Register(0, "menu", [&](World& world) {
        Node* canvas = world.CreateNode("Canvas");
        canvas->AddComponent<Canvas>();
        Node* panel = world.CreateNode("Panel", canvas);
        panel->AddComponent<RectPosition>();
        label = world.CreateNode("Label", panel)->AddComponent<Text>();
        label->text = "Hi";
        Node* play = world.CreateNode("Play", panel);
        play->AddComponent<RectPosition>();
        button = play->AddComponent<Button>();
    });
    // Only asks for the scene: the request is logged in frame 0, and the scene is activated within
    // the first Frame call.
    w.scenes().LoadScene(0);
    w.Frame(0.1f);
    w.prefs().SetInt("Coins", 5);
    w.prefs().SetInt("Coins", 7);  // only what is committed is heard
    label->text = "Bye";
    // A press is reported at once, so it carries frame 1 and stands before the preference line,
    // although the preference was set first and is heard only in frame 2.
    button->Click();
    w.Frame(0.1f);
    button->node().SetActive(false);
    EXPECT_FALSE(button->Click());  // a refused click is not a press
    w.Frame(0.1f);

    const std::vector<std::string> expected = {
        "0 scene.requested",
        "1 scene.activated",
        "1 ui.shown Canvas/Panel",
        "1 ui.text Canvas/Panel/Label Hi #ffffffff",
        "1 ui.shown Canvas/Panel/Play",
        "1 press Canvas/Panel/Play Play",
        "2 pref.set Coins",
        "2 ui.text Canvas/Panel/Label Bye #ffffffff",
        "3 ui.hidden Canvas/Panel/Play",
    };
    EXPECT_EQ(log.lines, expected);
    // The log was declared after the world and so is destroyed before it; from here on the world
    // no longer holds a pointer to it.
    w.SetObserver(nullptr);
}

// Panels destroyed in one frame are reported hidden in the order they were created, not in the
// order of a hash table (which differs between standard libraries).
TEST(Observer, PanelsDestroyedTogetherAreReportedInCreationOrder) {
    World w;
    Log log;
    log.world = &w;
    w.SetObserver(&log);
    Node* canvas = w.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    std::vector<Node*> panels;
    for (int i = 0; i < 300; ++i) {
        Node* panel = w.CreateNode("P" + std::to_string(i), canvas);
        panel->AddComponent<RectPosition>();
        panels.push_back(panel);
        // Has no RectPosition and gets no line of its own; it only takes up an id between two
        // panels.
        w.CreateNode("Filler", panel);  // ids that are not consecutive
    }
    w.Frame(0.1f);
    // Drops the lines about the panels being shown, leaving only what the destruction brings.
    log.lines.clear();
    // Destroyed newest first, so reports that merely followed the order of destruction would come
    // out reversed and fail.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) w.Destroy(*it);
    w.Frame(0.1f);
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) expected.push_back("2 ui.hidden Canvas/P" + std::to_string(i));
    EXPECT_EQ(log.lines, expected);
}
