#pragma once
// Where the win screen's pointer runs: its anchored x sweeps seven 130-unit zones to the left of
// x = 450, and the distance from 450 names the zone (the 5x zone is the fourth). The game reads
// the multiplier from these figures and the scene lays the bar and the swing out by them.
namespace sugarloop::WinPointerGeometry {

inline constexpr float kOriginX = 450.f;
inline constexpr float kZoneWidth = 130.f;
inline constexpr int kZones = 7;
// The ends of the swing: the far edge of the last zone, and the origin.
inline constexpr float kBarLeft = kOriginX - kZones * kZoneWidth;
inline constexpr float kBarRight = kOriginX;

}  // namespace sugarloop::WinPointerGeometry
