// The unlock progress screen: the target's picture filling up, the bonus window's markers, the
// advert and skip buttons, and the claim panel with the 3D previews.
#include <cstdio>

#include "content/screens/screen_animations.hpp"
#include "content/screens/screen_kit.hpp"
#include "content/screens/screens.hpp"
#include "content/sprites.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/store.hpp"
#include "game/screens/unlock_shape.hpp"

namespace sugarloop::content {

using engine::Color;
using engine::Node;
using engine::PrimitiveType;

namespace {

// The previews of shape variants 0 to 5 follow the donut templates' shapes.
constexpr PrimitiveType kShapeModels[] = {PrimitiveType::Sphere,   PrimitiveType::Cone,
                                          PrimitiveType::Cylinder, PrimitiveType::Box,
                                          PrimitiveType::Torus,    PrimitiveType::Torus};
// Variant k of the five to unlock is store item k + 1.
const char* const kShapeBorders[] = {"Border_Heart", "Border_Star", "Border_Octa", "Border_Square",
                                     "Border_Ring"};
// Same order as the hand items 1 to 5, as for the shapes above.
const char* const kHandBorders[] = {"Border_Gold", "Border_Robot", "Border_Alien", "Border_Candy",
                                    "Border_Ice"};
engine::IconKind ShapeIcon(int k) {
    // `k` runs from 0 to 4 and maps to items 1 to 5; item 0 is not among the items to unlock.
    return sprites::shapeItems[static_cast<size_t>(k + 1)].icon;
}
engine::IconKind HandIcon(int k) {
    return sprites::handItems[static_cast<size_t>(k + 1)].icon;
}

// An empty spinning pivot; the models hung under it turn together, each keeping its own tilt.
Node* PreviewRoot(const ScreenKit& kit, Node* parent, const char* name) {
    Node* root = kit.At(parent, name, {0.5f, 0.47f}, {0, 0}, {10, 10});
    root->AddComponent<engine::Animator>()->SetController(SpinController());
    return root;
}

}  // namespace

void BuildUnlockScreen(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud, Store& store) {
    Node* panel = kit.Panel(hud.hud, "UnlockShape");
    auto* unlock = panel->AddComponent<UnlockShape>();
    // The store must already be built, since the component keeps its address.
    unlock->tempStore = &store;
    for (int k = 0; k < 5; ++k) {
        // "Render_00" takes 10 bytes with its terminator, so 16 are enough for the two-digit
        // numbers used here.
        char name[16];
        std::snprintf(name, sizeof name, "Render_%02d", k);
        // The four lists run in parallel: index k means the same target in each. The render and
        // border entries of a target differ in name but share its icon, which gives the dark cover
        // and the coloured picture the same outline.
        unlock->shapes.emplace_back(name, ShapeIcon(k));
        unlock->shapesHand.emplace_back(name, HandIcon(k));
        unlock->shapesBorder.emplace_back(kShapeBorders[k], ShapeIcon(k));
        unlock->shapesHandBorder.emplace_back(kHandBorders[k], HandIcon(k));
    }

    kit.Label(panel, "Title", "NEW ITEM!", 96, {0.5f, 0.8f}, {0, 0}, {1000, 150},
              ScreenColors::gold);

    // The picture is the bar: 660 units tall, 0 % at its foot, 100 % at its head. The target in
    // full colour lies under a dark copy of itself that covers the missing part from the top, so
    // the colour rises inside the target's own outline.
    Node* progress = kit.At(panel, "Progress", {0.5f, 0.56f}, {0, 0}, {660, 660});
    // Picture and cover both start at index 0; they must change together, or the outlines would no
    // longer match.
    unlock->shapeImage =
        kit.Picture(kit.Fill(progress, "Shape"), Color::white(), unlock->shapesBorder[0]);
    Node* cover = kit.Fill(progress, "Render");
    auto* render = kit.Picture(cover, Color{0.5f, 0.44f, 0.56f, 0.96f}, unlock->shapes[0]);
    render->filled = true;
    render->fillMethod = engine::FillMethod::Vertical;
    // Filling from the End keeps the dark part attached to the top while it shrinks. At 30 %
    // progress the cover has to fill 0.7 of the height, which is 462 of the 660 units.
    render->fillOrigin = engine::FillOrigin::End;
    unlock->renderImage = render;
    // The lines are anchored at the picture's centre, so a share s of the bar lies at y = 660 * s
    // - 330: 25 % is at -165. At 740 wide they stick out 40 on each side. The first letter of the
    // name picks the field below, so a further name would need a test of its own.
    for (const char* name : {"StartLine", "EndLine"}) {
        Node* line = kit.At(progress, name, {0.5f, 0.5f}, {0, 0}, {740, 12});
        kit.Picture(line, ScreenColors::gold);
        line->SetActive(false);
        (name[0] == 'S' ? unlock->startLine : unlock->endLine) =
            line->GetComponent<engine::RectPosition>();
    }
    // Created after the cover and the lines, so the number is drawn over them.
    unlock->shapePercentText =
        kit.Label(progress, "Percent", "0%", 84, {0.5f, 0.5f}, {0, 0}, {400, 110});

    // The caption is left empty because two labels, a title and a percentage, share the button
    // instead.
    Node* bonus = kit.Press(panel, "UnlockButton", {0.5f, 0.2f}, {0, 0}, {640, 180}, unlock,
                            "WatchVideo", "", ScreenColors::advert);
    kit.AdvertMark(bonus);
    kit.Label(bonus, "Caption", "BONUS PROGRESS", 44, {0.5f, 0.7f}, {0, 0}, {600, 70});
    unlock->buttonPercenttext =
        kit.Label(bonus, "Percent", "0%", 56, {0.5f, 0.3f}, {0, 0}, {600, 80});
    // This button and the skip button start hidden on their own account, so showing the panel does
    // not bring them up; they have to be activated separately.
    bonus->SetActive(false);
    unlock->unlockButton = bonus;
    Node* skip = kit.Press(panel, "SkipButton", {0.5f, 0.08f}, {0, 0}, {440, 130}, unlock,
                           "StartNextLevel", "NO THANKS", ScreenColors::quiet);
    skip->SetActive(false);
    unlock->skipButton = skip;

    // The claim panel over the screen.
    Node* claim = kit.Panel(panel, "ClaimPanel", true);
    kit.Label(claim, "Title", "CLAIM IT!", 96, {0.5f, 0.8f}, {0, 0}, {1000, 150},
              ScreenColors::gold);
    // Shows the target from the render list, the same entry that the cover starts with.
    unlock->claimImage = kit.Picture(kit.At(claim, "ClaimImage", {0.5f, 0.66f}, {0, 0}, {260, 260}),
                                     Color::white(), unlock->shapes[0]);
    Node* shapes3D = PreviewRoot(kit, claim, "Shape3D");
    // Here child k is variant k itself, with no item mapping as in the store's previews. There are
    // six models, though the lists above hold five targets, because variant 0 keeps its place and
    // holds the indices steady.
    for (int k = 0; k < 6; ++k)
        kit.Model(shapes3D, "Shape" + std::to_string(k), static_cast<int>(kShapeModels[k]),
                  kit.p.donutMaterial[1], 260.f)
            ->SetActive(false);
    Node* hands3D = PreviewRoot(kit, claim, "Hand3D");
    for (int k = 0; k < 6; ++k)
        kit.Model(hands3D, "Hand" + std::to_string(k), static_cast<int>(PrimitiveType::Sphere),
                  kit.p.handMaterial[static_cast<size_t>(k)], 240.f)
            ->SetActive(false);
    unlock->Shape3D = shapes3D;
    unlock->Hand3D = hands3D;
    // Points at the preview root in use and starts with the shapes, like the picture above.
    unlock->Image3D = shapes3D;
    Node* claimButton = kit.Press(claim, "ClaimButton", {0.5f, 0.26f}, {0, 0}, {640, 180}, unlock,
                                  "ClaimReward", "CLAIM", ScreenColors::advert);
    // Claiming is a rewarded offer, so the badge also ties the button to an advert being ready.
    // The refusal below has no such tie and stays a way out.
    kit.AdvertMark(claimButton);
    // Bound to "NextLevel", whereas the skip button on the progress screen runs "StartNextLevel";
    // the two are separate operations.
    kit.Press(claim, "NoThanks", {0.5f, 0.12f}, {0, 0}, {440, 130}, unlock, "NextLevel",
              "NO THANKS", ScreenColors::quiet);
    unlock->ui_ClaimPanel = claim;

    // The claim panel is a child of the unlock panel, so it can be seen only while both are
    // active, although the game manager holds them in separate fields.
    gm.ui_unlockShape = panel;
    gm.ui_claimDonut = claim;
}

}  // namespace sugarloop::content
