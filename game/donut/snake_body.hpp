#pragma once
// donut/: one donut (SnakeBody) with its decoration record and price, the decoration gates and
// the small track pieces. A donut asks the chain only through DonutChain and the level controller
// only through DonutHost, so this folder sits below the chain and the flow.
//
// One donut: its kitchen progress, its price, its decoration record and the nodes that show it.
// Lies on the track waiting to be collected, rides in the chain, or lies cut off on the track.
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "game/donut/donut_layer.hpp"

namespace engine {
class MeshRenderer;
class ParticleEffect;
class BoxVolume;
}  // namespace engine

namespace sugarloop {

class DonutChain;
enum class Decoration;

class SnakeBody : public engine::Behaviour<SnakeBody> {
  public:
    bool is_attached = false;
    bool is_filled = false;
    bool is_baked = false;
    int m_price = 1;
    bool once_gate = false;
    // Owned by the donut; a shape change hands the very same record to the new segment.
    std::shared_ptr<DonutLayer> donutLayer;

    // Gives a copy made ahead of play a record of its own (a copy shares its template's), which
    // becoming active fills in place rather than making a new one.
    void PrepareRecord();

  private:
    // The scene's chain controller (SnakeController), seen from the segment.
    engine::Handle<DonutChain> Player;
    // Which decoration nodes were visible when the node became active.
    bool bunties = false;
    bool chocobar = false;
    bool strawberry = false;
    bool bottomJuice = false;
    bool topJuice = false;
    bool redCream = false;
    bool sprinkles = false;
    bool cherry = false;
    bool pine = false;
    bool banana = false;
    bool plate = false;
    bool frame = false;

  public:
    engine::NodeRef m_cream;
    engine::NodeRef m_cream2;
    engine::NodeRef m_cream3;
    engine::NodeRef m_bottom_juice;
    engine::NodeRef m_top_juice;
    engine::NodeRef m_frame;
    engine::Handle<engine::MeshRenderer> m_bottom_mesh;
    engine::Handle<engine::MeshRenderer> m_top_mesh;
    engine::NodeRef donutPlate;
    engine::NodeRef m_banana;
    engine::NodeRef m_cherry;
    engine::NodeRef m_pine;
    engine::NodeRef m_bunties;
    engine::NodeRef m_chocobar;
    engine::NodeRef m_strawberry;
    engine::NodeRef m_sprinkles;
    engine::Handle<engine::ParticleEffect> juiceParticle;

    // Engine hooks
    void OnEnable() override;
    void OnTriggerEnter(engine::BoxVolume& other) override;
    void OnTriggerExit(engine::BoxVolume& other) override;

    // Re-applies donutLayer to the decoration nodes and counts the visible children into m_price.
    void InitializeReplace();
    void ResetScale(engine::NodeRef objTemp);
    engine::Routine DestroyPart(engine::NodeRef tempObj);

    // Decorations, asked for by the gates
    void AddBottomJuice(int matIndex);
    void AddTopJuice(int matIndex);
    void AddCreamPink(int pinkIndex, int yellowIndex);
    void AddCherry();
    void AddPine();
    void AddKivi();
    void AddBunties();
    void AddNuts();
    void AddStrawberry();
    void AddSprinkles();
    void Fry();
    void AddPlate();
    void ChangeShape(int shapeIndex);

  private:
    // Player, looked up again if the segment became active before the chain controller existed.
    DonutChain* Controller();
    int IndexInChain();
    void PriceStep(Decoration decoration);
    void Slow(int speed);
    void Topping(bool DonutLayer::*flag, const engine::NodeRef& shown, Decoration decoration,
                 bool turnFirst);
    void Juice(int matIndex, bool top);
};

}  // namespace sugarloop
