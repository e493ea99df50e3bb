/*
 * Restores and switches the settings, keeping the stored value, the live state and the icon in
 * agreement. Haptics, sound and music live in GameConstants, and the remaining options go through
 * PlayerOptions. Each toggle changes the live state, stores it and then redraws the icon from it.
 */
#include "game/flow/settings.hpp"

#include "engine/audio/haptics.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/hud_util.hpp"
#include "game/flow/player_options.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

void Settings::ShowSettingIcons(engine::Image* image, bool on) {
    if (!image) return;
    engine::NodeRef n = &image->node();
    hud::ShowChild(n, 0, on);
    hud::ShowChild(n, 1, !on);
}

void Settings::RestoreSettings() {
    // Haptics, sound and music count as on when nothing has been stored yet.
    GameConstants::Haptic = Saved::Get(Keys::Haptic, 1) != 0;
    ShowSettingIcons(gm.hapticImage.get(), GameConstants::Haptic);
    gm.world().haptics().SetEnabled(GameConstants::Haptic);

    GameConstants::Sound = Saved::Get(Keys::Sound, 1) != 0;
    ShowSettingIcons(gm.soundImage.get(), GameConstants::Sound);

    SoundManager* sm = SoundManager::Instance.get();
    if (Saved::Get(Keys::Music, 1) != 0) {
        // The flag has to be set before the call, because PlayMusic returns at once while Music is
        // false.
        GameConstants::Music = true;
        if (sm) sm->PlayMusic(SoundKey::s_music);
    } else {
        GameConstants::Music = false;
        if (sm) sm->StopMusic();
    }
    ShowSettingIcons(gm.musicImage.get(), GameConstants::Music);

    PlayerOptions::Restore(gm.world());
    ShowPlayerOptionIcons();
}

// Reads each option back from the application, so the icons are right however the option was
// changed.
void Settings::ShowPlayerOptionIcons() {
    engine::World& w = gm.world();
    ShowSettingIcons(gm.fullscreenImage.get(), PlayerOptions::IsOn(w, PlayerOption::Fullscreen));
    ShowSettingIcons(gm.reducedMotionImage.get(),
                     PlayerOptions::IsOn(w, PlayerOption::ReducedMotion));
    ShowSettingIcons(gm.largeTextImage.get(), PlayerOptions::IsOn(w, PlayerOption::LargeText));
}

void Settings::TogglePlayerOption(PlayerOption option) {
    PlayerOptions::Toggle(gm.world(), option);
    ShowPlayerOptionIcons();
}

void Settings::ToggleHaptic() {
    GameConstants::Haptic = !GameConstants::Haptic;
    Saved::Set(Keys::Haptic, GameConstants::Haptic ? 1 : 0);
    ShowSettingIcons(gm.hapticImage.get(), GameConstants::Haptic);
    gm.world().haptics().SetEnabled(GameConstants::Haptic);
}

// No source is touched here: SoundManager::Play tests the flag on each request, so an effect
// already playing runs on to its end.
void Settings::ToggleSound() {
    GameConstants::Sound = !GameConstants::Sound;
    Saved::Set(Keys::Sound, GameConstants::Sound ? 1 : 0);
    ShowSettingIcons(gm.soundImage.get(), GameConstants::Sound);
}

void Settings::ToggleMusic() {
    // Without a sound manager the choice is still stored and shown; just the playback is left out.
    SoundManager* sm = SoundManager::Instance.get();
    if (GameConstants::Music) {
        GameConstants::Music = false;
        Saved::Set(Keys::Music, 0);
        if (sm) sm->StopMusic();
    } else {
        GameConstants::Music = true;
        Saved::Set(Keys::Music, 1);
        if (sm) sm->PlayMusic(SoundKey::s_music);
    }
    ShowSettingIcons(gm.musicImage.get(), GameConstants::Music);
}

}  // namespace sugarloop
