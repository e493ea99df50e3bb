#pragma once
// What the scene builders share across loads: the palette, the template library (made on the
// first gameplay load), the level plans and the sound clips.
#include <memory>
#include <vector>

#include "content/level_plan.hpp"
#include "content/palette.hpp"
#include "content/templates.hpp"
#include "game/flow/sound_manager.hpp"

namespace sugarloop::content {

struct SoundClips {
    SoundClip s_knifeCut, s_stackAdd, s_levelComplete, s_levelFail, s_coinAdd, s_music,
        s_chewingSound, s_crowdSound, s_pass, s_fry, s_thief, s_special, s_reward, s_addcash;
    SoundClips();
};

struct ContentState {
    Palette palette;
    SoundClips clips;
    std::vector<LevelPlan> regular, bonus;

    TemplateLibrary& Templates(engine::World& world) {
        if (!templates_) templates_ = std::make_unique<TemplateLibrary>(world, palette);
        return *templates_;
    }

  private:
    std::unique_ptr<TemplateLibrary> templates_;
};

// The scene's level lists keep `state` for the levels they build later.
void BuildGameplayScene(engine::World& world, const std::shared_ptr<ContentState>& state);

}  // namespace sugarloop::content
