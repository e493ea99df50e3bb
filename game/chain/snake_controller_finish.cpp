// The finish sequences: the face ending feeds the chain to a character, the cake ending stacks
// the filled donuts into a cake. Both walk the chain from its front back to the head.
#include <charconv>
#include <string>

#include "engine/core/required.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"
#include "game/chain/chain_util.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

using namespace chain_util;
using engine::HapticKind;
using engine::Node;
using engine::NodeRef;
using engine::Vector3;

// Reserves the room up front so that the chain and its parent nodes need not grow during play.
// With 40 donuts tagged "Coin" the figure is 48, and as many multiplier blocks are prepared.
void SnakeController::PrepareForLevel() {
    // Every donut lying on the track, the starting ones and a few more: the longest chain the
    // level can make. The chain and the nodes that take its donuts have room for it.
    world().FindAllWithTag("Coin", found_);
    longestChain_ = found_.size() + 8;
    BodyParts.reserve(longestChain_);
    if (m_BodyParts) m_BodyParts->ReserveChildren(longestChain_);
    if (mouth)
        mouth->ReserveChildren(longestChain_);  // the cake's stand takes the donuts it stacks
    PrepareShapes();
    // Cleared ahead of the early return, so a level without a block prefab or layout does not keep
    // the blocks prepared before.
    preparedBlocks_.Clear();
    if (!multiplyPref || !blockLayout) return;
    blockLayout->ReserveChildren(static_cast<size_t>(blockLayout->childCount()) + longestChain_);
    preparedBlocks_.Prepare(world(), *multiplyPref, longestChain_, "PreparedBlocks");
}

// `i` is the chain index and picks the colour; `m` is the multiplier written on the block. Callers
// create the block before ScoreDonut raises m, so the label shows the factor that donut is paid
// with.
void SnakeController::CreateMultiplierBlock(int i, int m, Vector3 scale) {
    if (!engine::Required(multiplyPref, *this, "multiplyPref") ||
        !engine::Required(blockLayout, *this, "blockLayout"))
        return;
    Node* block = preparedBlocks_.Take(*multiplyPref, blockLayout.get());
    // Take can come back empty, and the block is then instantiated on the spot. Rotation and scale
    // are set below for both kinds.
    if (!block) block = world().Instantiate(*multiplyPref, blockLayout.get());
    block->SetLocalRotation(engine::Quaternion::identity());
    block->SetLocalScale(scale);
    // The last colour of the list is never used.
    const int n = static_cast<int>(blockColors.size());
    // At least two colours are needed, since n - 1 is the divisor. With five colours the result
    // runs from 0 to 3: index 2 gives colour 3, index 3 gives colour 0.
    if (n >= 2)
        if (auto* mesh = block->GetComponent<engine::MeshRenderer>())
            mesh->SetMaterial(blockColors[(i + 1) % (n - 1)]);
    if (block->childCount() > 0)
        if (auto* text = block->GetChild(0)->GetComponent<engine::WorldText>())
            text->text = std::to_string(m) + "x";
}

namespace {

// A scored donut is on its way to the mouth or the stand: it takes no further part in contacts,
// so a long chain piling up there costs nothing.
void RetireVolume(Node& donut) {
    if (auto* box = donut.GetComponent<engine::BoxVolume>()) box->SetEnabled(false);
}

}  // namespace

// Pays one donut and raises the caller's multiplier for the next. Starting at 10, two donuts of
// price 5 bring 50 and then 55, while the popup shows the plain price of 5 both times.
void SnakeController::ScoreDonut(int price, int& m) {
    ItemPricePopup(price);
    m_cash += price * m;
    UpdateScore(m_cash);
    m += 1;
    PlaySound(SoundKey::s_pass);
}

engine::Routine SnakeController::NoDonutCustomers() {
    co_await engine::WaitSeconds{1.f};
    DonutTargets.clear();
    for (Node* t : world().FindAllWithTag("Target")) DonutTargets.emplace_back(t);
    // By index, with a handle each time: the target list may change while the routine waits.
    for (size_t i = 0; i < DonutTargets.size(); ++i) {
        const NodeRef t = DonutTargets[i];
        if (t && t->parent() && t->parent()->childCount() > 2)
            if (auto* anim = AnimatorOf(t->parent()->GetChild(2))) anim->SetBool("NoDonut", true);
        co_await engine::WaitSeconds{0.2f};
    }
    PlaySound(SoundKey::s_crowdSound);
}

void SnakeController::ShowLevelBanner() {
    if (!engine::Required(m_Face, *this, "m_Face") || m_Face->childCount() == 0) return;
    Node* banner = m_Face->GetChild(0);
    if (auto* text = banner->GetComponent<engine::WorldText>()) {
        const int level = GM() ? GM()->LevelNumber() : 1;
        // Into the banner's own buffer, given room as the level loads.
        char digits[16];
        // Sixteen characters hold any 32-bit int, sign included. Should the conversion fail, an
        // empty range is appended and the banner shows no number.
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, level);
        text->text.assign("Level ")
            .append(digits, ec == std::errc{} ? end : digits)
            .append("  Completed  ");
    }
    banner->SetActive(true);
    engine::Tween::PunchScale(banner, {0.4f, 0.4f, 0.4f}, 2.f);
}

// One bite: the blend shape goes from 0 to 100 and back in steps of 4. Each direction has 26
// values, so the waits add up to 26 × 0.01 + 0.015 + 26 × 0.015, about 0.67 seconds.
engine::Routine SnakeController::Chew() {
    auto weight = [this](float w) {
        if (m_FaceSkin) m_FaceSkin->SetBlendShapeWeight(blendShapeIndex, w);
    };
    float w = 0;
    do {
        weight(w);
        co_await engine::WaitSeconds{0.01f};
        w += 4;
    } while (w <= 100);
    weight(100);
    co_await engine::WaitSeconds{0.015f};
    // The rising loop leaves w at 104, so this step brings it back to 100 and the way down starts
    // at the top.
    w -= 4;
    while (w >= 0) {
        weight(w);
        co_await engine::WaitSeconds{0.015f};
        w -= 4;
    }
    PlaySound(SoundKey::s_chewingSound);
}

// The face ending: the donuts fly to the mouth and are paid, the camera moves to the face, it
// chews three times, and the level controller is told last. An empty chain takes the shorter
// branch with the disappointed customers.
engine::Routine SnakeController::Level_Complete_Init() {
    // Handles, not pointers: the customer may be gone by the time a wait below ends.
    NodeRef face = m_Face;
    NodeRef root = face && face->parent() ? face->parent()->parent() : nullptr;
    const std::string rootName = root ? root->name : std::string();

    // Chosen before the first weight is set below, as Chew and the resets use the same index.
    if (Contains(rootName, "Squid")) blendShapeIndex = 2;
    int m = 10;

    SetActive(MagnetImg, false);
    SetActive(ShieldImg, false);
    SetMagnetVolume(false);
    if (Node* panel = MoneyPanel()) panel->SetActive(false);
    GameConstants::IsPlayerMoving = false;

    if (m_FaceSkin)
        m_FaceSkin->SetBlendShapeWeight(
            blendShapeIndex,
            Contains(rootName, "Poppy") || Contains(rootName, "Squid") ? 100.f : 0.f);

    if (BodyParts.empty()) {
        co_await engine::WaitRoutine{StartRoutine(NoDonutCustomers())};
        ShowLevelBanner();
        co_await engine::WaitSeconds{2.f};
        SetSteering(true);
        co_await engine::WaitSeconds{1.f};
        if (face && face->childCount() > 0) face->GetChild(0)->SetActive(false);
        if (ChainHost* gm = GM()) gm->ScoreMultiplier();
        co_return;
    }

    // Feeding
    SetSteering(false);
    if (root && root->childCount() > 2) root->GetChild(2)->SetActive(true);
    // Runs from the front of the chain to the head, so erasing an empty entry does not shift the
    // ones still to come. Scored donuts stay in the list, because they are hidden together further
    // down.
    for (int i = static_cast<int>(BodyParts.size()) - 1; i >= 0; --i) {
        Haptic(HapticKind::RigidImpact);
        // The chain may shrink during the wait at the end of a pass. If five segments become three
        // after index 4, index 3 is skipped here and the loop goes on with 2.
        if (i >= static_cast<int>(BodyParts.size())) continue;
        Node* donut = BodyParts[i].get();
        if (!donut) {
            BodyParts.erase(BodyParts.begin() + i);
            continue;
        }
        if (mouth) engine::Tween::Move(donut, mouth->position(), 1.f);
        CreateMultiplierBlock(i, m, Vector3::one());
        ScoreDonut(PriceOf(donut), m);
        RetireVolume(*donut);
        co_await engine::WaitSeconds{0.1f};
        StartRoutine(FadeShot(objectToFlicker));
    }
    // A flight takes a second but donuts leave 0.1 seconds apart, so the last ones are still in
    // the air when the loop ends.
    co_await engine::WaitSeconds{1.f};

    // Eating
    if (auto* cam = Cam()) {
        if (cam->targets.size() < 2) cam->targets.resize(2);
        cam->targets[0] = camTarget;
        cam->targets[1] = camTarget;
        cam->minDistance = 50.f;
        cam->generalOffset = {0, 10, -10};
        cam->followTargetsCenter = true;
    }
    ShowLevelBanner();
    for (NodeRef& seg : BodyParts)
        if (seg) seg->SetActive(false);
    // Each bite is awaited, so the three follow one another and do not fight over the same blend
    // shape weight.
    for (int chew = 0; chew < 3; ++chew) co_await engine::WaitRoutine{StartRoutine(Chew())};
    if (face && face->childCount() > 0) face->GetChild(0)->SetActive(false);
    if (m_FaceSkin) m_FaceSkin->SetBlendShapeWeight(blendShapeIndex, 0.f);
    Haptic(HapticKind::Success);
    SetSteering(true);
    co_await engine::WaitSeconds{1.f};

    if (ChainHost* gm = GM()) gm->ScoreMultiplier();
}

// The cake ending: `mouth` serves as the stand, filled donuts are stacked on it with shrinking
// size, and the result is turned before the camera. Its parent needs at least three children:
// child 1 is shown for the presentation, child 2 takes the multiplier blocks.
engine::Routine SnakeController::Level_Complete_Init2() {
    NodeRef stand = mouth;
    NodeRef ending = stand ? stand->parent() : nullptr;

    int m = 10;
    SetActive(MagnetImg, false);
    SetActive(ShieldImg, false);
    SetMagnetVolume(false);
    // Must happen before the stacking, as CreateMultiplierBlock hangs its blocks under
    // blockLayout.
    if (ending) blockLayout = ending->GetChild(2);
    if (Node* panel = MoneyPanel()) panel->SetActive(false);
    GameConstants::IsPlayerMoving = false;

    if (BodyParts.empty()) {
        co_await engine::WaitRoutine{StartRoutine(NoDonutCustomers())};
        co_await engine::WaitSeconds{2.f};
        SetSteering(true);
        co_await engine::WaitSeconds{1.f};
        if (ChainHost* gm = GM()) gm->ScoreMultiplier();
        co_return;
    }

    // Stacking
    camTarget = stand;
    SetSteering(false);
    float h = 0;
    // The scale drops by 0.1 with each stacked donut: 2, then 1.9, then 1.8.
    float s = 2;
    for (int i = static_cast<int>(BodyParts.size()) - 1; i >= 0; --i) {
        Haptic(HapticKind::RigidImpact);
        if (i >= static_cast<int>(BodyParts.size())) continue;
        Node* donut = BodyParts[i].get();
        if (!donut) {
            BodyParts.erase(BodyParts.begin() + i);
            continue;
        }
        SnakeBody* body = BodyOf(donut);
        // Skipped without a wait and without touching m, h or s: filled, unfilled, filled gives
        // blocks of 10x and 11x with no gap in the stack.
        if (!body || !body->is_filled) {
            engine::Destroy(donut);  // an unfilled donut earns nothing
            continue;
        }
        // Segments read this through KeepsScale, so it is set before the first donut is given its
        // cake size.
        changeScale = true;
        reachEnd = true;
        if (stand) engine::Tween::Move(donut, stand->position() + Vector3(0, h, 0), 1.f);
        donut->SetLocalScale({s, s, s});
        if (stand) donut->SetParent(stand.get(), true);
        CreateMultiplierBlock(i, m, {0.4f, 0.3f, 0.4f});
        ScoreDonut(body->m_price, m);
        // Raises the aim for the next donut by the top of this one's box. With tops at 0.6 and
        // 0.5, the first three donuts go to 0, 0.6 and 1.1 above the stand.
        if (auto* box = donut->GetComponent<engine::BoxVolume>()) h += box->bounds().max().y;
        RetireVolume(*donut);
        s -= 0.1f;
        camTarget = donut;
        co_await engine::WaitSeconds{0.1f};
        StartRoutine(FadeShot(objectToFlicker));
    }
    if (blockLayout && blockLayout->childCount() > 0)
        if (auto* anim = blockLayout->GetChild(0)->GetComponent<engine::Animator>())
            anim->SetTrigger("GetDonut");
    co_await engine::WaitSeconds{1.f};

    // Presentation
    if (reachEnd && stand && stand->childCount() > 0) {
        Node* top = stand->GetChild(stand->childCount() - 1);
        if (top->childCount() > 3) top->GetChild(3)->SetActive(true);
    } else {
        camTarget = stand;
    }
    if (ending) ending->GetChild(1)->SetActive(true);
    if (auto* cam = Cam()) {
        if (cam->targets.size() < 2) cam->targets.resize(2);
        cam->targets[0] = camTarget;
        cam->targets[1] = camTarget;
        cam->minDistance = 15.f;
        cam->generalOffset = {0, 20, -10};
        cam->followTargetsCenter = true;
    }
    PlaySound(SoundKey::s_crowdSound);
    // Half a turn in five seconds is 36 degrees a second. The wait below lasts three, so the level
    // controller is called after about 108 degrees, while the cake is still turning.
    if (stand) engine::Tween::RotateBy(stand.get(), {0, 180, 0}, 5.f).SetEase(engine::Ease::Linear);
    reachEnd = false;
    Haptic(HapticKind::Success);
    SetSteering(true);
    co_await engine::WaitSeconds{3.f};

    if (ChainHost* gm = GM()) gm->ScoreMultiplier();
    if (ending) ending->GetChild(1)->SetActive(false);
}

}  // namespace sugarloop
