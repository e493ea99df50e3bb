#pragma once
// screens/: the screens between levels and the offers around them (win multiplier, unlock
// progress, store, fail and bonus offers, daily prize). Each screen is a component on its panel
// node; the level controller opens the panel and talks to the screen only through the named
// operations the screen declares (flow/panel_calls.hpp), so a screen arrives as one small
// component and nothing in the game flow has to know its class.
//
// Small helpers the reward screens share: showing nodes, texts, and reward callbacks that pay
// once.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/handle.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"

namespace sugarloop::screens {

inline void Show(const engine::NodeRef& n, bool on) {
    if (n) n->SetActive(on);
}

// Written only when it changes, into the text's own buffer.
inline void SetText(const engine::Handle<engine::Text>& t, std::string_view s) {
    if (t && t->text != s) t->text.assign(s);
}

inline void SetInteractable(const engine::Handle<engine::Button>& b, bool on) {
    if (b) b->interactable = on;
}

// The button on a node, or null.
inline engine::Button* ButtonOn(const engine::NodeRef& n) {
    return n ? n->GetComponent<engine::Button>() : nullptr;
}

// One advert request at a time per screen: a reward counts only for the request it was made for,
// and only once, so a second grant or a stale callback pays nothing.
class RewardTicket {
  public:
    uint64_t Issue() { return current_ = ++next_; }
    bool Redeem(uint64_t id) {
        if (id == 0 || id != current_) return false;
        current_ = 0;
        return true;
    }
    void Cancel() { current_ = 0; }
    bool pending() const { return current_ != 0; }

  private:
    uint64_t current_ = 0, next_ = 0;
};

// A reward callback for GameManager::ShowRewardedAds: runs `pay` on the owner if it still exists
// and the ticket of this request has not been used.
template <class T, class F>
std::function<void()> OnReward(T& owner, RewardTicket T::*ticket, F pay) {
    engine::Handle<T> h(&owner);
    const uint64_t id = (owner.*ticket).Issue();
    return [h, ticket, id, pay] {
        if (T* t = h.get(); t && (t->*ticket).Redeem(id)) pay(*t);
    };
}

}  // namespace sugarloop::screens
