#pragma once
// The scenes by build index: the one place that numbers them (a process runs 0 → 1 → 2, and
// every retry or big level step goes 2 → 3 → 2).
namespace sugarloop::BuildIndex {

inline constexpr int Boot = 0;
inline constexpr int Splash = 1;
inline constexpr int Gameplay = 2;
inline constexpr int Restart = 3;

}  // namespace sugarloop::BuildIndex
