#pragma once
// ui/: UI data: canvases, laid-out rectangles, texts, images, buttons and sliders, the query a
// front-end uses to draw them and route presses, and the watch that reports on-screen changes to
// the observer. The game writes plain data; front/ draws it.
//
// The root of a UI tree. A screen-space canvas covers the whole screen: its size in canvas units
// follows the screen scaled against a reference resolution. A world-space canvas is a flat panel
// in the scene, sized by the RectPosition on its own node.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Behaviour<Canvas> {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;                     // higher draws on top
    Vector2 referenceResolution{1080, 1920};  // portrait
    float matchWidthOrHeight = 0.5f;          // 0 scales by width, 1 by height, between: blend

    bool isScreenSpace() const { return renderMode == RenderMode::ScreenSpaceOverlay; }

    // The screen in pixels. Canvases take the input's screen size when they wake and follow it
    // after each late tick; widgets keep their anchored positions across a change.
    Vector2 screenSize() const { return screen_; }
    void SetScreenSize(Vector2 pixels);

    // Screen pixels per canvas unit (1 for world-space canvases).
    float scaleFactor() const;
    // Size in canvas units.
    Vector2 size() const;
    // The canvas area in its node's local space; a screen-space canvas is centred on its node.
    UiRect localRect() const;

    // Between canvas-local points and screen pixels (origin bottom-left, y up); screen space only.
    Vector2 CanvasToScreen(Vector2 local) const;
    Vector2 ScreenToCanvas(Vector2 screen) const;

    void Awake() override;
    void LateUpdate() override;

  private:
    Vector2 screen_{1080, 1920};
};

}  // namespace engine
