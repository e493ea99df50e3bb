#pragma once
// The three settings (haptics, sound, music): restored with their icons from the preference
// store when the controller is created, toggled and stored by the settings panel.
namespace engine {
class Image;
}

namespace sugarloop {

class GameManager;

class Settings {
  public:
    explicit Settings(GameManager& gm) : gm(gm) {}

    void RestoreSettings();
    void ToggleHaptic();
    void ToggleSound();
    void ToggleMusic();

    // Child 0 of the icon shows "on", child 1 "off".
    static void ShowSettingIcons(engine::Image* image, bool on);

  private:
    GameManager& gm;
};

}  // namespace sugarloop
