#pragma once
// How the simulated ad network behaves: how long initialisation takes, what each load and each
// show of a format does, and which networks pay how much per impression. Read from a JSON
// document (format in sdk/ads/README.md); with no document the network is friendly: everything
// fills after 1 s and every advert is watched to the end.
#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/ads/ad_types.hpp"

namespace sdk::ads {

// "FILE: where: reason".
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct LoadOutcome {
    bool fills = true;
    double after = 1;  // seconds from the load request to its outcome
    int code = 0;      // failures
    std::string message;
    // Fills: who pays for this advert (default: the next entry of the impression list).
    std::optional<std::string> network;
    std::optional<double> revenue;
    // Banner and MREC fills: the player clicks the view this long after its impression.
    std::optional<double> clickedAfter;
};

enum class ShowKind { Watched, ClosedEarly, DisplayFailed, Clicked };

struct ShowOutcome {
    ShowKind kind = ShowKind::Watched;
    double duration = 5;     // seconds from display to hidden when watched to the end
    double closedAfter = 0;  // ClosedEarly: seconds from display to hidden, below duration
    int code = 0;            // DisplayFailed
    std::string message;
    std::optional<double> clickedAfter;  // seconds from display to the click
    // A hostile network's report of the end (rewarded formats only for the rewards): how many
    // reward events (unset: one when watched to the end, none when closed early), how many
    // hidden events, the rewards after the hidden events instead of before, and a delay between
    // the advert leaving the screen and these events arriving.
    std::optional<int> rewards;
    int hiddenEvents = 1;
    bool rewardAfterHidden = false;
    double late = 0;
};

struct FormatScript {
    double fillSeconds = 1;      // loads after the listed ones fill after this long
    double showSeconds = 5;      // duration of a full-screen advert unless its show says otherwise
    double refreshSeconds = 30;  // banner and MREC refresh interval while shown
    Reward reward{"reward", 1};  // rewarded adverts
    std::vector<LoadOutcome> loads;  // used in order; then every load fills
    // Used in order; a show past the end is an error. Unset: every advert is watched.
    std::optional<std::vector<ShowOutcome>> shows;
};

struct Impression {
    std::string network;
    double revenue = 0;
};

struct NetworkScript {
    std::string source = "the friendly network";
    double initSeconds = 1;
    // Assigned in rotation to the adverts that fill without a network of their own.
    std::vector<Impression> impressions;
    std::array<FormatScript, 5> formats;  // by AdFormat

    FormatScript& format(AdFormat f) { return formats[static_cast<size_t>(f)]; }
    const FormatScript& format(AdFormat f) const { return formats[static_cast<size_t>(f)]; }

    static NetworkScript Friendly();
    // Throws ScriptError naming `source`.
    static NetworkScript Parse(std::string_view text, const std::string& source);
    static NetworkScript Load(const std::filesystem::path& file);
};

}  // namespace sdk::ads
