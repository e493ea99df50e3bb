#pragma once
// The settings (haptics, sound, music and the player options of player_options.hpp): restored
// with their icons from the preference store when the controller is created, toggled and stored
// by the settings panel.
namespace engine {
class Image;
}

namespace sugarloop {

enum class PlayerOption;

class GameManager;

class Settings {
  public:
    explicit Settings(GameManager& gm) : gm(gm) {}

    void RestoreSettings();
    void ToggleHaptic();
    void ToggleSound();
    void ToggleMusic();
    void TogglePlayerOption(PlayerOption option);
    // The player options' icons as the options stand (F11 switches fullscreen anywhere).
    void ShowPlayerOptionIcons();

    // Child 0 of the icon shows "on", child 1 "off".
    static void ShowSettingIcons(engine::Image* image, bool on);

  private:
    GameManager& gm;
};

}  // namespace sugarloop
