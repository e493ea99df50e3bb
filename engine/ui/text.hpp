#pragma once
// Texts: a screen text laid out in its node's RectPosition, and a text mesh standing in the
// scene. The front-end draws both.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Behaviour<Text> {
  public:
    std::string text;
    Color color = Color::white();
    int fontSize = 40;  // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;
};

class WorldText : public Behaviour<WorldText> {
  public:
    std::string text;
    Color color = Color::white();
    float size = 1;  // height of a line in world units
    TextAlignment alignment = TextAlignment::MiddleCenter;
};

}  // namespace engine
