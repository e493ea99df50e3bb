#pragma once
// Who drives the window's loop. On the desktop a plain loop calls `step` until it returns false,
// then `finish`, and hands back finish's status. In the browser the page's animation frames call
// `step` (one pass a frame; the browser paces them, nothing sleeps); once it returns false the
// loop stops and `finish` runs. RunMainLoop then never returns to its caller, whose locals stay
// alive for the loop.
#include <functional>

namespace front {

// Whether the platform paces the passes itself (the browser's animation frames).
bool LoopIsPacedByPlatform();

int RunMainLoop(std::function<bool()> step, std::function<int()> finish);

}  // namespace front
