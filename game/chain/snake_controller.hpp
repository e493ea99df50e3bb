#pragma once
// chain/: the head and the donut chain it pulls: following movement, growth and loss, the head's
// contacts and trading, the finish, the magnet and shield, shapes and hands. The chain knows the
// donuts (donut/) and the camera, and the level controller only through ChainHost, so the game
// flow can drive it without the chain depending on the flow.
//
// The head of the donut chain: the chain list, the run money, growth and loss of donuts, the
// head's contacts and trading, the finish sequences, the magnet and shield, shapes and hands.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/routine.hpp"
#include "game/chain/prepared_copies.hpp"
#include "game/donut/donut_chain.hpp"
#include "game/state/game_constants.hpp"

namespace engine {
class Text;
class Material;
class MeshRenderer;
class SkinnedMesh;
class ParticleEffect;
class BoxVolume;
}  // namespace engine

namespace sugarloop {

class PlayerMovement;

class SnakeController : public engine::Behaviour<SnakeController, DonutChain> {
  public:
    engine::Handle<engine::Text> m_cashText;
    // Run money: the value of the donuts carried plus bonuses in this run.
    static inline Shared<&RunState::m_cash> m_cash;
    std::vector<std::shared_ptr<engine::Material>> blockColors;
    float donutGap = 4.5f;
    engine::Handle<engine::MeshRenderer> handObjLeft;
    engine::Handle<engine::MeshRenderer> handObjRight;
    engine::NodeRef handBackLeft;
    engine::NodeRef handBackRight;
    std::vector<std::shared_ptr<engine::Material>> handMaterial;
    std::vector<std::shared_ptr<engine::Material>> handCapMaterial;
    std::vector<std::shared_ptr<engine::Material>> handTrailMaterial;
    engine::NodeRef m_BodyParts;
    // The chain: index 0 sits at the head, higher indices lie further ahead.
    std::vector<engine::NodeRef> BodyParts;
    // Segments cut off by an obstacle, lying on the track to be collected again.
    std::vector<engine::NodeRef> DroppedParts;
    std::vector<engine::NodeRef> DonutTargets;
    bool finishlineCrossed = false;
    float m_levelProgress = 0.f;
    float maxFloorLength = 0.f;
    engine::NodeRef m_Face;
    engine::Handle<engine::SkinnedMesh> m_FaceSkin;
    bool gateCrossed = false;
    float deltaTime = 0.f;
    int xCount = 1;
    engine::Handle<engine::Text> fpsMeter;
    std::vector<engine::NodeRef> changePrefab;
    std::vector<engine::NodeRef> donuts;
    std::vector<std::shared_ptr<engine::Material>> donutMaterial;
    engine::NodeRef mouth;
    engine::NodeRef MagnetImg;
    engine::NodeRef ShieldImg;
    engine::NodeRef objectToFlicker;
    engine::NodeRef blockLayout;
    engine::NodeRef multiplyPref;
    engine::NodeRef MagnetObject;
    bool changeScale = false;
    bool isMagnetic = false;
    bool isShieldActive = false;
    float shieldTimeLeft = 0.f;  // seconds, as the shield's routine counts them down
    engine::NodeRef canvasObj;
    engine::NodeRef camTarget;
    engine::NodeRef passedDonuts;
    engine::Handle<engine::BoxVolume> magnetCollider;
    engine::Handle<engine::ParticleEffect> MagnetParticle;
    int blendShapeIndex = 0;
    bool tweenCompleted = true;
    bool cakeEnding = true;
    bool reachEnd = false;

    // Engine hooks
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::BoxVolume& other) override;
    void OnTriggerExit(engine::BoxVolume& other) override;
    void DeclareOperations(engine::Operations& ops) override;

    // Level set-up, run start, money display, speed helpers
    void InitializeLevel();
    void StartMovement();
    void UpdateScore(int a) override;
    void ItemPricePopup(int a) override;
    engine::Routine FadePopUp(int a);
    engine::Routine FalseActiveObject(engine::NodeRef obj);
    void SlowSpeed(int speed) override;
    void NormalSpeed();

    // Growing and losing donuts
    void GrowSnake(engine::NodeRef G) override;
    engine::Routine PunchDonutScale();
    void RemoveBodyParts(int a) override;
    engine::Routine ResetSpeed();
    void RemoveBodyPart(int a, bool down);
    engine::Routine DestroyPart(engine::NodeRef tempObj);
    void DeleteDroppedParts();
    void CheckSnakeDonut();
    void ResetScale(engine::NodeRef objTemp);
    void UnicornHitted(engine::Vector3 spawnPos);
    void BlastUnicorn(engine::NodeRef unicorn);

    // Trading and the finish
    void SellDonut(int a, engine::Vector3 dir) override;
    void GrabDonut(engine::NodeRef donutObj, engine::NodeRef thief) override;
    void PassDonut(int a, engine::NodeRef target) override;
    void CompleteLevel() override;
    engine::Routine Jump_False();
    engine::Routine FadeShot(engine::NodeRef objFade);
    engine::Routine ShotCanon(engine::NodeRef Canon);

    // Finish sequences: face ending and cake ending
    engine::Routine Level_Complete_Init();
    engine::Routine Level_Complete_Init2();

    // Power-ups
    void StartMagnetRoutine();
    // A magnet pick-up touched by the head or a segment.
    void OfferMagnet() override;
    void StartShieldRoutine();
    engine::Routine ActivateMagnet();
    engine::Routine ActivateShield();
    void UpdatePowerupsUI();
    void ShowMagnetImage();
    void ShowShieldImage();

    // Shapes, hands, revive
    void ChangeShape();
    engine::Routine ReplaceAllDonuts(int index);
    void ChangePlayerHand();
    engine::Routine ReplaceHand(int index);
    void ReplaceObject(int a, int index) override;
    void RemoveSameGate(int index);
    engine::Routine Revive();
    void FryDonut(int index);

    // What the segments ask for
    int IndexOf(const engine::Node* segment) const override;
    bool ShieldActive() const override { return isShieldActive; }
    bool KeepsScale() const override { return changeScale; }

    // True from level set-up until the run starts: the start panel waits for the player.
    bool IsWaitingForStart() const { return waitingForStart_; }
    // True in the frame after a set-up that a press between frames caused (a button of the screen
    // before): that press is still reported as down and must not start the new level.
    bool SetUpByThePressOfThisFrame() const;

  private:
    PlayerMovement* Movement() const;
    void SetSpeed(float speed);
    engine::Node* MoneyPanel() const;
    void SetSteering(bool on);
    void SetMagnetVolume(bool on);
    void MoveMagnetVolume(float dz);
    // The chain's names and prices, for an observer of a cut.
    engine::ObservedList ChainForObserver() const;
    void LayoutIcons(bool both);
    void CreateMultiplierBlock(int i, int m, engine::Vector3 scale);
    // As the level loads: room for the longest chain the level can make, the multiplier blocks
    // the finish stacks, one for every donut it could bring there, and the donuts its shape
    // gates turn segments into.
    void PrepareForLevel();
    size_t longestChain_ = 0;
    PreparedCopies preparedBlocks_;
    // By changePrefab index: the donuts the level's shape gates turn segments into.
    std::vector<PreparedCopies> preparedShapes_;
    void PrepareShapes();
    // The changePrefab entry a shape gate of `index` gives (its own, or the chosen shape).
    int GateShape(int index) const;
    std::vector<engine::Node*> found_;
    void ScoreDonut(int price, int& m);
    engine::Routine NoDonutCustomers();
    engine::Routine Chew();
    void ShowLevelBanner();

    bool waitingForStart_ = false;
    uint64_t setUpPressFrame_ = 0;
};

}  // namespace sugarloop
