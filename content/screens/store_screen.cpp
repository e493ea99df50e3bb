// The store: tabs for shapes and hands, the selected item with its 3D preview, six items per
// tab, the cash and advert unlock buttons, the use-now panel and the first-time tutorial.
#include "content/screens/screen_animations.hpp"
#include "content/screens/screen_kit.hpp"
#include "content/screens/screens.hpp"
#include "content/sprites.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/store.hpp"

namespace sugarloop::content {

using engine::Color;
using engine::Node;
using engine::PrimitiveType;
using engine::Vector2;

namespace {

// Indexed by shape variant, not by item number, so variants must stay within 0 to 5. Variants 4
// and 5 share the torus.
constexpr PrimitiveType kShapeModels[] = {PrimitiveType::Sphere,   PrimitiveType::Cone,
                                          PrimitiveType::Cylinder, PrimitiveType::Box,
                                          PrimitiveType::Torus,    PrimitiveType::Torus};
// Shared by the store's buttons and their tutorial twins, so that both move together.
constexpr Vector2 kCashAt{-235, 0}, kFreeAt{235, 0};
constexpr Vector2 kCloseAnchor{1.f, 1.f}, kCloseAt{-95, -95};

// Six 3D previews, child k showing store item k.
Node* Previews(const ScreenKit& kit, Node* parent, const char* name, Vector2 anchor, bool hands,
               float size) {
    Node* root = kit.At(parent, name, anchor, {0, 0}, {10, 10});
    // The spin acts on the root, so the models turn with it and keep the tilt that Model gave
    // them.
    root->AddComponent<engine::Animator>()->SetController(SpinController());
    for (int item = 0; item < Store::kItems; ++item) {
        // Nodes are named and ordered by item, while mesh and material go by variant; the two
        // numberings must not be mixed up. Hands all use a sphere and differ by material, at 0.9
        // of the size: 180 for 200.
        const int variant = Store::VariantOfItem(item);
        Node* m = hands ? kit.Model(root, "Item" + std::to_string(item),
                                    static_cast<int>(PrimitiveType::Sphere),
                                    kit.p.handMaterial[static_cast<size_t>(variant)], size * 0.9f)
                        : kit.Model(root, "Item" + std::to_string(item),
                                    static_cast<int>(kShapeModels[variant]), kit.p.donutMaterial[1],
                                    size);
        // The root shows nothing until one of its children is switched on.
        m->SetActive(false);
    }
    return root;
}

// Six item buttons: child 0 the selected marker, child 1 the picture, child 2 the lock marker;
// items 3 and 5 carry an advert button that unlocks that very item.
Node* Items(const ScreenKit& kit, Node* parent, Store& store, const char* name, bool hands) {
    Node* grid = kit.At(parent, name, {0.5f, 0.445f}, {0, 0}, {960, 600});
    const auto& pictures = hands ? sprites::handItems : sprites::shapeItems;
    for (int i = 0; i < Store::kItems; ++i) {
        // Three columns and two rows around the grid's centre: item 4 has column 4 % 3 - 1 = 0 and
        // lies in the lower row, so it sits at (0, -150). The steps of 315 and 300 leave gaps of
        // 25 and 20 between items of 290 x 280.
        const float x = static_cast<float>(i % 3 - 1) * 315.f;
        const float y = i < 3 ? 150.f : -150.f;
        // The item number travels inside the operation name, as in "SelectHand4", because the
        // binding takes just a target and a name. The caption stays empty so that no text child
        // takes index 0 from the selected marker.
        Node* item = kit.Press(grid, "Item" + std::to_string(i), {0.5f, 0.5f}, {x, y}, {290, 280},
                               &store, (hands ? "SelectHand" : "SelectDounut") + std::to_string(i),
                               "", ScreenColors::card);
        Node* selected = kit.Fill(item, "Selected");
        kit.Picture(selected, Color{1.f, 0.82f, 0.25f, 0.55f}, sprites::frame);
        selected->SetActive(false);
        kit.Picture(kit.At(item, "Picture", {0.5f, 0.5f}, {0, 0}, {200, 200}), Color::white(),
                    pictures[static_cast<size_t>(i)]);
        // Unlike the selected marker, the lock is left active, so an item looks locked until its
        // state is applied.
        Node* lock = kit.Fill(item, "Lock");
        kit.Picture(lock, Color{0.1f, 0.05f, 0.12f, 0.7f});
        kit.Picture(kit.At(lock, "Padlock", {0.5f, 0.5f}, {0, 0}, {110, 110}),
                    Color{0.85f, 0.8f, 0.9f, 1.f}, sprites::padlock);
        // Comes after the three indexed children, so it takes index 3 and does not shift them.
        // Both tabs bind the same names, "WatchVideo3" and "WatchVideo5", so the name alone does
        // not tell a shape from a hand.
        if (i == 3 || i == 5) {
            Node* ad = kit.Press(item, "AdUnlock", {0.5f, 0.f}, {0, 40}, {200, 64}, &store,
                                 "WatchVideo" + std::to_string(i), "FREE", ScreenColors::advert);
            kit.AdvertMark(ad, nullptr, 0.6f);
        }
    }
    return grid;
}

}  // namespace

// Builds the panel with its Store component, fills in the component's fields as the widgets
// appear, and opens on the shapes tab. The returned reference is the component on the panel;
// BuildUnlockScreen takes it as an argument, so this has to run first.
Store& BuildStoreScreen(const ScreenKit& kit, GameManager& gm, const HudAnchors& hud) {
    Node* panel = kit.Panel(hud.hud, "Store");
    // Added before the widgets, because their buttons bind to it.
    auto* store = panel->AddComponent<Store>();

    kit.Label(panel, "Title", "STORE", 100, {0.5f, 0.935f}, {0, 0}, {800, 150}, ScreenColors::gold);
    // Closing goes through the game manager, while the tabs and items talk to the store.
    kit.Press(panel, "Close", kCloseAnchor, kCloseAt, {130, 130}, &gm, "HideStore", "X",
              ScreenColors::danger);

    Node* shapesTab = kit.Press(panel, "ShapesTab", {0.5f, 0.855f}, {-230, 0}, {420, 110}, store,
                                "ShowShapePanel", "SHAPES", ScreenColors::quiet);
    Node* shapesMark = kit.At(shapesTab, "Marker", {0.5f, 0.f}, {0, -4}, {380, 14});
    kit.Picture(shapesMark, ScreenColors::gold);
    Node* handsTab = kit.Press(panel, "HandsTab", {0.5f, 0.855f}, {230, 0}, {420, 110}, store,
                               "ShowHandPanel", "HANDS", ScreenColors::quiet);
    Node* handsMark = kit.At(handsTab, "Marker", {0.5f, 0.f}, {0, -4}, {380, 14});
    kit.Picture(handsMark, ScreenColors::gold);
    // Shapes is the starting tab. The hidden hands grid and the initial `ui_Show3D` below must
    // agree with this.
    handsMark->SetActive(false);
    // These two fields receive the marker strips at the foot of the tabs, not the tab buttons, so
    // toggling them moves the highlight and leaves both tabs pressable.
    store->ui_DonutButton = shapesMark;
    store->ui_HandButton = handsMark;

    Node* showcase = kit.Card(panel, "Showcase", {0.5f, 0.72f}, {900, 300});
    Node* shown = kit.At(showcase, "SelectedImage", {0.3f, 0.5f}, {0, 0}, {230, 230});
    kit.Picture(shown, Color::white(), sprites::shapeItems[0]);
    store->ui_showImage = shown;
    store->ui_ShowImage3D = Previews(kit, showcase, "ShowShape3D", {0.7f, 0.5f}, false, 200.f);
    store->ui_ShowHand3D = Previews(kit, showcase, "ShowHand3D", {0.7f, 0.5f}, true, 200.f);
    // Both preview roots share one spot; this field points at the one in use, at first the shapes.
    store->ui_Show3D = store->ui_ShowImage3D;

    store->shapeItems = Items(kit, panel, *store, "ShapeItems", false);
    Node* hands = Items(kit, panel, *store, "HandItems", true);
    hands->SetActive(false);
    store->handItems = hands;

    // Child 0 of the cash button holds the price.
    Node* cash = kit.Press(panel, "CashButton", {0.5f, 0.17f}, kCashAt, {430, 180}, store,
                           "UnlockWithCash", "", ScreenColors::go);
    // Must be created before the coin and the caption, and Press must get an empty caption, or the
    // price would lose index 0.
    kit.Label(cash, "Price", "1.5k", 60, {0.5f, 0.32f}, {30, 0}, {300, 80});
    kit.Picture(kit.At(cash, "Coin", {0.5f, 0.32f}, {-110, 0}, {64, 64}), ScreenColors::gold,
                sprites::coin);
    kit.Label(cash, "Caption", "UNLOCK", 46, {0.5f, 0.74f}, {0, 0}, {400, 70});
    store->CashButton = cash;
    // Bound to "WatchVideo" without a number, unlike the advert buttons on items 3 and 5, which
    // name their item.
    Node* free = kit.Press(panel, "FreeButton", {0.5f, 0.17f}, kFreeAt, {430, 180}, store,
                           "WatchVideo", "FREE UNLOCK", ScreenColors::advert);
    kit.AdvertMark(free);
    store->FreeButton = free;

    // Use now?
    Node* useNow = kit.Panel(panel, "UseNowPanel", true);
    kit.Label(useNow, "Title", "NEW!", 110, {0.5f, 0.85f}, {0, 0}, {800, 160}, ScreenColors::gold);
    Node* useImage = kit.At(useNow, "UseNowImage", {0.5f, 0.7f}, {0, 0}, {260, 260});
    store->ui_useNowImage = kit.Picture(useImage, Color::white(), sprites::shapeItems[0]);
    store->ui_useImage3D = Previews(kit, useNow, "UseShape3D", {0.5f, 0.48f}, false, 300.f);
    store->ui_useHand3D = Previews(kit, useNow, "UseHand3D", {0.5f, 0.48f}, true, 300.f);
    // Starts on the shape preview, in step with the shape picture set above.
    store->ui_Image3D = store->ui_useImage3D;
    kit.Press(useNow, "Use", {0.5f, 0.26f}, {0, 0}, {560, 170}, store, "UseDonut", "USE IT",
              ScreenColors::go);
    kit.Press(useNow, "Later", {0.5f, 0.13f}, {0, 0}, {440, 130}, store, "SkipUse", "LATER",
              ScreenColors::quiet);
    store->ui_useNowPanel = useNow;

    // The tutorial covers the store and leaves two buttons to press: the cash button, then
    // (after the new item is answered) the close button.
    Node* tutorial = kit.Panel(panel, "TutorialPanel");
    kit.Label(tutorial, "Text", "UNLOCK A NEW SHAPE!", 72, {0.5f, 0.6f}, {0, 0}, {1000, 120},
              ScreenColors::gold);
    // Same place, size and operation as the real cash button, so a press here does what the
    // covered one would do.
    Node* tCash = kit.Press(tutorial, "TutorialCashButton", {0.5f, 0.17f}, kCashAt, {430, 180},
                            store, "UnlockWithCash", "UNLOCK", ScreenColors::go);
    Node* tClose = kit.Press(tutorial, "TutorialCloseButton", kCloseAnchor, kCloseAt, {130, 130},
                             &gm, "HideStore", "X", ScreenColors::danger);
    // The store gets the Button components here, not the nodes as with the cash and free buttons.
    store->TutorialCashButton = tCash->GetComponent<engine::Button>();
    store->TutorialCloseButton = tClose->GetComponent<engine::Button>();
    // Each finger's tip (a little left of its picture's middle, at its top) lands on its button.
    Node* hand = kit.Fill(tutorial, "TutorialHand");
    // `tip` is where the fingertip should land, measured from the anchor. The tip lies 22 left of
    // and 70 above the picture's centre, so the holder is shifted the opposite way: for the cash
    // button the tip (-85, -50) puts the holder at (-63, -120).
    auto finger = [&](const char* name, Vector2 anchor, Vector2 tip) {
        Node* at = kit.At(hand, name, anchor, {tip.x + 22, tip.y - 70}, {160, 160});
        // The offset cancels the holder's shift, so the ring is centred on the tip. "Ripple" and
        // "Finger" are paths in the TutorialHandController clips; renaming them here would break
        // the animation. The finger's resting position (0, 0) is also its pressed position in
        // those clips.
        Node* ripple = kit.At(at, "Ripple", {0.5f, 0.5f}, {-22, 70}, {120, 120});
        kit.Picture(ripple, Color{1.f, 1.f, 1.f, 0.55f}, sprites::ring);
        kit.Picture(kit.At(at, "Finger", {0.5f, 0.5f}, {0, 0}, {160, 160}), Color::white(),
                    sprites::finger);
    };
    // The button spans x -450 to -20 and y -90 to 90 around the anchor, so the tip lands in its
    // lower right part and leaves the caption clear.
    finger("HandCash", {0.5f, 0.17f}, {kCashAt.x + 150, -50});
    finger("HandClose", kCloseAnchor, {kCloseAt.x, kCloseAt.y - 30});
    // The animator sits on the parent of both holders because the clips address them as "HandCash"
    // and "HandClose". Neither is hidden here; the first key of a clip decides which one shows.
    auto* handAnimator = hand->AddComponent<engine::Animator>();
    handAnimator->SetController(TutorialHandController());
    store->HandAnimator = handAnimator;
    store->ui_tutorialPanel = tutorial;

    gm.ui_Store = panel;
    return *store;
}

}  // namespace sugarloop::content
