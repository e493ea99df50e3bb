/*
 * Keeps a stock of inactive copies of one template. Prepare fills it, Take hands copies out from
 * the back and GiveBack returns them, until Clear or the next Prepare ends the stock.
 */
#include "game/chain/prepared_copies.hpp"

#include <string>

#include "engine/tween/tween.hpp"

namespace sugarloop {

void PreparedCopies::Prepare(engine::World& w, const engine::Node& original, size_t count,
                             std::string_view holderName) {
    Clear();
    engine::Node* holder = w.CreateNode(std::string(holderName));
    // Switched off before the copies are made, so they are created under an inactive parent and do
    // not wake yet.
    holder->SetActive(false);
    holder_ = holder;
    original_ = original.id();
    template_ = const_cast<engine::Node*>(&original);
    made_ = count;
    holder->ReserveChildren(count);
    copies_.reserve(count);
    for (size_t i = 0; i < count; ++i) copies_.emplace_back(w.Instantiate(original, holder));
}

void PreparedCopies::Clear() {
    copies_.clear();
    if (holder_) engine::Destroy(holder_.get());
    holder_ = nullptr;
    original_ = 0;
    template_ = nullptr;
    made_ = 0;
}

engine::Node* PreparedCopies::Take(const engine::Node& original, engine::Node* parent) {
    // Id 0 marks an empty stock; a different id means the copies came from another template.
    if (original_ == 0 || original_ != original.id()) return nullptr;
    while (!copies_.empty()) {
        engine::Node* copy = copies_.back().get();
        copies_.pop_back();
        // A copy may have been destroyed while it lay here, so dead entries are dropped until a
        // live one turns up.
        if (!copy || copy->pendingDestroy()) continue;
        copy->SetParent(parent, false);
        return copy;
    }
    return nullptr;
}

void PreparedCopies::GiveBack(engine::Node* copy) {
    if (!copy || copy->pendingDestroy()) return;
    // After Clear made_ is 0, so a copy handed back late is destroyed.
    if (!holder_ || holder_->pendingDestroy() || copies_.size() >= made_) {
        engine::Destroy(copy);
        return;
    }
    engine::Tween::Kill(copy);
    copy->SetParent(holder_.get(), false);
    if (const engine::Node* original = template_.get()) {
        copy->SetLocalPosition(original->localPosition());
        copy->SetLocalRotation(original->localRotation());
        copy->SetLocalScale(original->localScale());
    }
    copies_.emplace_back(copy);
}

}  // namespace sugarloop
