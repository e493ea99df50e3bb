#pragma once
// The simulated ad mediation network. It takes the key and user id, initialises, loads and shows
// interstitial, rewarded and app-open adverts, and keeps banner and MREC views that refresh by
// themselves. Whatever it has to report is queued with a simulated time; the owner calls Pump()
// once per frame (main thread) and every event that is due goes to the poster, which runs it on
// the main thread between frames, in the order a real network gives them: for a show
// displayed, revenue paid, clicked, reward received, hidden. What each load and show does comes
// from a NetworkScript. Main thread only; the same script, calls and clock give the same events.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/signal.hpp"
#include "sdk/ads/ad_types.hpp"
#include "sdk/ads/ads_config.hpp"
#include "sdk/ads/network_script.hpp"
#include "sdk/common/main_thread.hpp"

namespace sdk::ads {

// The handlers of one format's events, raised on the main thread.
struct FormatEvents {
    base::Signal<const AdEvent&> loaded, loadFailed, displayed, clicked, revenuePaid,
        rewardReceived, hidden, displayFailed;
    base::Signal<const AdEvent&>& of(AdEventType type);
};

enum class ViewPosition { TopCenter, BottomCenter, Centered };

struct ViewLayout {
    ViewPosition position = ViewPosition::BottomCenter;
    std::array<float, 4> background{0, 0, 0, 0};  // red, green, blue, alpha
};

// A banner or MREC view as a front-end would draw it.
struct ViewState {
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
    ViewLayout layout;
    bool visible = false;
    bool autoRefresh = false;
    std::optional<AdInfo> ad;  // the advert it holds, if one has loaded
};

// The full-screen advert on screen, for a countdown and a close button.
struct Showing {
    AdInfo ad;
    double displayedAt = 0;
    double closesAt = 0;  // when it is hidden unless closed earlier
    double duration = 0;  // closesAt - displayedAt
};

struct ShowResult {
    bool ok = true;
    std::string error;  // why the show was refused
    explicit operator bool() const { return ok; }
};

struct NetworkOptions {
    Poster poster = RunInline();
    Clock clock;  // required
    NetworkScript script = NetworkScript::Friendly();
};

class Network {
  public:
    explicit Network(NetworkOptions options);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Set-up. Initialize needs a key; the initialised event follows after the script's delay.
    // Asking again while it is under way changes nothing; asking once it is done reports the
    // initialised event once more.
    void SetKey(SdkKey key);
    void SetUserId(std::string userId);
    const std::string& userId() const;
    void Initialize();
    bool IsInitialized() const;
    base::Signal<>& initialized();

    // Interstitial, rewarded and app-open adverts. A load while one is loading or ready is
    // ignored. A refused show (no advert ready, another one on screen, a show the script does
    // not cover) is logged, listed in errors() and reported as a display failure.
    void Load(AdFormat format, const std::string& adUnitId);
    bool IsReady(AdFormat format, const std::string& adUnitId) const;
    ShowResult Show(AdFormat format, const std::string& adUnitId);
    std::optional<Showing> showing() const;
    // The same, read in place (null while none is on screen): for what looks every frame.
    const Showing* onScreen() const;
    // The player closes the advert on screen now (no reward unless it had ended) or clicks it.
    void CloseShowing();
    void ClickShowing();

    // Banners and MRECs: created hidden, they load at once. Banners refresh by themselves while
    // shown; MRECs once StartAutoRefresh is called. Each advert pays once, when first seen.
    void CreateView(AdFormat format, const std::string& adUnitId, ViewLayout layout = {});
    void ShowView(const std::string& adUnitId);
    void HideView(const std::string& adUnitId);
    void StartAutoRefresh(const std::string& adUnitId);
    void StopAutoRefresh(const std::string& adUnitId);
    std::optional<ViewState> view(const std::string& adUnitId) const;
    std::vector<ViewState> views() const;
    // The visible view of a format, the last in unit order if several are; null if none is.
    const ViewState* visibleView(AdFormat format) const;

    // Handlers by format, and every event of every format (raised before the format's own).
    FormatEvents& events(AdFormat format);
    base::Signal<const AdEvent&>& allEvents();

    // Hands every event due by now to the poster; returns how many.
    int Pump();
    // When the next queued event is due.
    std::optional<double> nextDue() const;

    // Refused calls and uncovered shows, oldest first (the latest 100).
    std::vector<std::string> errors() const;
    const NetworkScript& script() const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace sdk::ads
