#pragma once
// A world with the services attached: the boot object with its ad manager, the remote
// configuration reader and the sound manager as the boot scene makes them, and a small gameplay
// scene whose GameManager wakes on Boot(). The dependency check is held and completes a set time
// after it starts; frames pump the services as a front-end does.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "engine/core/world.hpp"
#include "flow_fixture.hpp"
#include "game/flow/data.hpp"
#include "game/services/game_services.hpp"
#include "game/services/max_ads_manager.hpp"
#include "game/services/remote_config_reader.hpp"

namespace sugarloop::testing {

inline sdk::ads::AdsConfig TestAdsConfig() {
    sdk::ads::AdsConfig c;
    c.sdkKey = sdk::ads::SdkKey(std::string(86, 'k'));
    c.adUnits = {"00000000000000a1", "00000000000000b2", "00000000000000d4", "00000000000000e5",
                 "00000000000000c3"};
    c.networkUnits = {"pub/0000000001", "pub/0000000002", "pub/0000000003",
                      "pub/0000000004", "pub/0000000005", "pub/0000000006",
                      "pub/0000000007", "pub/0000000008", "pub/0000000009"};
    return c;
}

// A file in a folder of its own that is removed with it.
class TempFile {
  public:
    explicit TempFile(const std::string& text) {
        static std::atomic<int> n{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("sl-services-" + std::to_string(getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(dir_);
        path_ = dir_ / "document.json";
        std::ofstream(path_) << text;
    }
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path dir_, path_;
};

struct ServicesWorld {
    static constexpr float kFrame = 1.f / 60.f;

    FlowScene scene;
    std::unique_ptr<GameServices> services;
    Data* data = nullptr;
    MaxAdsManager* ads = nullptr;
    RemoteConfigReader* reader = nullptr;

    explicit ServicesWorld(GameServicesOptions o = {}) {
        o.release = sdk::services::Release::WhenReleased;
        o.echoLog = false;
        o.journal.writeFile = false;
        if (!o.adsConfig) o.adsConfig = TestAdsConfig();
        scene.world.MakeCurrent();
        services = std::make_unique<GameServices>(scene.world, std::move(o));
        content::EnsurePersistentObjects(scene.world);
        data = Data::Instance();
        ads = data->AdsManager->GetComponent<MaxAdsManager>();
        reader = RemoteConfigReader::Instance.get();
    }

    engine::World& world() { return scene.world; }
    GameManager* gm() { return scene.gm; }
    double now() const { return scene.world.unscaledTime(); }

    void Frame() {
        services->Pump();
        scene.world.Frame(kFrame);
    }
    void RunUntil(double t) {
        while (now() + 1e-9 < t) Frame();
    }
    void Run(double seconds) { RunUntil(now() + seconds); }
    // Wakes the gameplay scene's GameManager; its first tick sets level 1 up.
    void BootGame() {
        scene.root->SetActive(true);
        Frame();
    }

    // The advert records of one call or event name (and format).
    std::vector<AdRecord> Records(const std::string& what,
                                  std::optional<sdk::ads::AdFormat> format = std::nullopt) const {
        std::vector<AdRecord> out;
        for (const AdRecord& r : services->ads().records())
            if (r.what == what && (!format || r.format == format)) out.push_back(r);
        return out;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> out;
        for (const auto& e : services->eventAnalytics().Events()) out.push_back(e.name);
        return out;
    }
    bool Logged(const std::string& text) const { return services->log().Contains(text); }
};

}  // namespace sugarloop::testing
