/*
 * Checks the camera shake: how its strength decays tick by tick, which axes it turns, where the
 * camera rests, and how external control and the reduced motion option change it. A ShakeScene
 * tilts the camera by 30 degrees, adds the shake and runs one tick so that the rest rotation is
 * taken. Tests then start a shake, step ticks and compare the camera with that rest rotation. The
 * tilt has to be set before the first tick, or the shake would rest somewhere else.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/application.hpp"
#include "engine/core/world.hpp"
#include "game/camera/dg_camera_shake.hpp"

using namespace sugarloop;
using engine::Quaternion;

namespace {

struct ShakeScene {
    engine::World world;
    engine::Node* cam = nullptr;
    dg_cameraShake* shake = nullptr;

    ShakeScene() {
        cam = world.CreateNode("Main Camera");
        cam->SetRotation(Quaternion::Euler(30.f, 0.f, 0.f));
        shake = cam->AddComponent<dg_cameraShake>();
        Tick();  // first tick: the rest rotation is taken
    }
    void Tick() { world.Frame(0.02f); }
    // Physics ticks that left the camera turned away from its rest rotation.
    int ShakenTicks(int limit = 500) {
        // The limit ends the loop for a shake that does not die out, and the count then equals the
        // limit.
        int count = 0;
        for (int i = 0; i < limit; ++i) {
            Tick();
            // An exact comparison, so a tick counts as still only when the camera is put back on
            // the very rest rotation.
            if (!(cam->rotation() == shake->restRotation())) ++count;
        }
        return count;
    }
};

// A quaternion and its negative describe the same rotation, hence the absolute value. The
// tolerance allows a difference of about 0.16 degrees.
bool SameRotation(Quaternion a, Quaternion b) {
    return std::fabs(Quaternion::Dot(a, b)) > 1.f - 1e-6f;
}

// Degrees folded into -180 … 180.
float Signed(float deg) {
    // fmod keeps the sign of its input, so 360 is added first; that serves angles down to -360.
    // For example 359 becomes -1, while 180 stays 180.
    float d = std::fmod(deg + 360.f, 360.f);
    return d > 180.f ? d - 360.f : d;
}

}  // namespace

TEST(CameraShake, StrengthDecaysOverAFixedNumberOfTicks) {
    struct Case {
        const char* what;
        void (dg_cameraShake::*start)();
        float magnitude;
        int ticks;
    } cases[] = {
        {"little", &dg_cameraShake::LittleShake, 0.3f, 47},
        {"medium", &dg_cameraShake::MediumShake, 0.8f, 61},
        {"big", &dg_cameraShake::BigShake, 1.5f, 70},
    };
    for (const Case& c : cases) {
        ShakeScene s;
        (s.shake->*c.start)();
        EXPECT_FLOAT_EQ(s.shake->currentMagnitude(), c.magnitude) << c.what;
        EXPECT_EQ(s.ShakenTicks(), c.ticks) << c.what;
        EXPECT_LE(s.shake->currentMagnitude(), 0.01f);
        // Back at rest once the shake has died out.
        EXPECT_TRUE(SameRotation(s.cam->rotation(), Quaternion::Euler(30.f, 0.f, 0.f))) << c.what;
    }
}

TEST(CameraShake, FullDurationNeverDecaysUntilATinyShake) {
    ShakeScene s;
    s.shake->duration = 100;
    s.shake->LittleShake();
    EXPECT_EQ(s.ShakenTicks(300), 300);
    EXPECT_FLOAT_EQ(s.shake->currentMagnitude(), 0.3f);
    // A strength of exactly 0.01 is already too small to shake, so this ends the endless one.
    s.shake->Shake(0.01f);
    EXPECT_EQ(s.ShakenTicks(10), 0);
}

TEST(CameraShake, NoAxesStillDecays) {
    ShakeScene s;
    s.shake->shake_x = s.shake->shake_y = s.shake->shake_z = false;
    s.shake->BigShake();
    Quaternion rest = s.cam->rotation();
    s.Tick();
    EXPECT_FLOAT_EQ(s.shake->currentMagnitude(), 1.5f * 0.93f);
    EXPECT_TRUE(SameRotation(s.cam->rotation(), rest));
}

TEST(CameraShake, OneAxisTurnsOnlyAboutThatAxisWithinTheStrength) {
    ShakeScene s;
    s.cam->SetRotation(Quaternion::identity());
    s.shake->shake_y = s.shake->shake_z = false;
    s.shake->BigShake();  // rests at identity from here on
    for (int i = 0; i < 20; ++i) {
        // Read before the tick, because the tick turns the camera by up to this strength and then
        // lowers it.
        float m = s.shake->currentMagnitude();
        s.Tick();
        engine::Vector3 e = s.cam->rotation().eulerAngles();
        EXPECT_LE(std::fabs(Signed(e.x)), m + 1e-3f);
        EXPECT_NEAR(Signed(e.y), 0.f, 1e-3f);
        EXPECT_NEAR(Signed(e.z), 0.f, 1e-3f);
    }
}

// The latest call sets the strength outright. Three ticks leave about 1.21 of the big shake, and
// the weaker call still replaces it with 0.3.
TEST(CameraShake, LittleShakeCutsABigOneShort) {
    ShakeScene s;
    s.shake->BigShake();
    for (int i = 0; i < 3; ++i) s.Tick();
    s.shake->LittleShake();
    EXPECT_FLOAT_EQ(s.shake->currentMagnitude(), 0.3f);
}

// ResetRotation moves the rest to identity, and the next tick brings the camera there.
TEST(CameraShake, UnmanagedRestsAtTheRotationOfItsFirstTick) {
    ShakeScene s;
    for (int i = 0; i < 5; ++i) s.Tick();
    EXPECT_TRUE(SameRotation(s.cam->rotation(), Quaternion::Euler(30.f, 0.f, 0.f)));
    s.shake->ResetRotation();
    s.Tick();
    EXPECT_TRUE(SameRotation(s.cam->rotation(), Quaternion::identity()));
}

// A world tick must neither lower the strength nor touch the rotation; only the explicit
// ApplyShake call performs a step.
TEST(CameraShake, ManagedExternallyLeavesTheCameraAlone) {
    ShakeScene s;
    s.shake->managedExternally = true;
    s.shake->BigShake();
    Quaternion turned = Quaternion::Euler(10.f, 20.f, 0.f);
    s.cam->SetRotation(turned);
    s.Tick();
    EXPECT_FLOAT_EQ(s.shake->currentMagnitude(), 1.5f);
    EXPECT_EQ(s.cam->rotation(), turned);
    s.shake->ApplyShake();
    EXPECT_FLOAT_EQ(s.shake->currentMagnitude(), 1.5f * 0.93f);
}

TEST(CameraShake, ReducedMotionKeepsTheCameraStill) {
    // Every strength, started while the option is on and running when it is switched on.
    for (void (dg_cameraShake::*start)() :
         {&dg_cameraShake::LittleShake, &dg_cameraShake::MediumShake, &dg_cameraShake::BigShake}) {
        ShakeScene before;
        before.world.app().reducedMotion = true;
        (before.shake->*start)();
        EXPECT_EQ(before.ShakenTicks(100), 0);

        ShakeScene during;
        (during.shake->*start)();
        during.Tick();
        during.world.app().reducedMotion = true;
        EXPECT_EQ(during.ShakenTicks(100), 0);
        // Switching the option on in mid-shake must also bring the camera back to rest, not freeze
        // it at its last turned angle.
        EXPECT_TRUE(SameRotation(during.cam->rotation(), Quaternion::Euler(30.f, 0.f, 0.f)));

        // Off again, shakes come back.
        during.world.app().reducedMotion = false;
        (during.shake->*start)();
        EXPECT_GT(during.ShakenTicks(100), 0);
    }
}
