#pragma once
// The boot object: lives for the whole process, starts the platform services and the advert SDK.
#include <atomic>
#include <memory>

#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "game/state/generic_singleton.hpp"

namespace engine {
class Text;
}

namespace sugarloop {

class Data : public GenericSingletonClass<Data> {
  public:
    static constexpr const char* kNodeName = "Data";

    // Each plugs servicesLoaded in as the analytics senders' gate (Analytics::ServicesLoaded).
    Data();
    Data(const Data& o);
    ~Data() override;

    engine::Handle<engine::Text> m_LoadingText;
    // Written by the service platform's dependency check on its worker thread.
    std::atomic<bool> servicesLoaded{false};
    bool admobInitilized = false;
    engine::NodeRef AdsManager;  // carries the ad manager

    void Start() override;
    // F11 switches fullscreen wherever the game is.
    void Update() override;
    void DeclareOperations(engine::Operations& ops) override;
    void OnApplicationPause(bool paused) override;

    // Starts the advert SDK start sequence ("InitializeSequence").
    void StartLoadingSDKS();
    engine::Routine InitializeSequence();
    // The boot reset of the shared game state.
    void LoadGameConstants();
    // A remote fetch, once the services passed their dependency check.
    void FetchRemoteData();

  private:
    // What the dependency check's worker may reach of this object; cut when it is destroyed.
    struct WorkerLink;
    std::shared_ptr<WorkerLink> link_;
};

}  // namespace sugarloop
