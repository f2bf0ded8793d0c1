/*
 * Lets several consumers each learn which transforms changed since they last asked. Every list
 * owns one channel, an index into lists_ and into each transform's changeSlots_. Record stores a
 * transform's position in changed_ there, which prevents duplicates and lets Forget blank the
 * entry without a search.
 */
#include "engine/scene/TransformChangeList.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "engine/scene/Transform.h"

namespace engine {

TransformChangeList::TransformChangeList() {
    for (int i = 0; i < kMaxLists; ++i) {
        if (!lists_[static_cast<size_t>(i)]) {
            channel_ = i;
            lists_[static_cast<size_t>(i)] = this;
            listCount_ = std::max(listCount_, i + 1);
            return;
        }
    }
    assert(false && "too many transform change lists");
    std::abort();
}

// Resets the slots of transforms still listed, or the next list given this channel would take them
// as already recorded.
TransformChangeList::~TransformChangeList() {
    for (Transform* t : changed_) {
        if (t) t->changeSlots_[static_cast<size_t>(channel_)] = -1;
    }
    lists_[static_cast<size_t>(channel_)] = nullptr;
    while (listCount_ > 0 && !lists_[static_cast<size_t>(listCount_ - 1)])
        --listCount_;
}

void TransformChangeList::Take(std::vector<Transform*>& out) {
    out.clear();
    out.reserve(changed_.size());
    const auto c = static_cast<size_t>(channel_);
    for (Transform* t : changed_) {
        if (!t) continue;
        t->changeSlots_[c] = -1;
        out.push_back(t);
    }
    changed_.clear();
}

// Entries blanked by Forget still count here until Take clears them.
bool TransformChangeList::empty() const {
    return changed_.empty();
}

void TransformChangeList::Record(Transform& t) {
    for (int i = 0; i < listCount_; ++i) {
        const auto c = static_cast<size_t>(i);
        TransformChangeList* list = lists_[c];
        if (!list || t.changeSlots_[c] >= 0) continue;
        t.changeSlots_[c] = static_cast<int32_t>(list->changed_.size());
        list->changed_.push_back(&t);
    }
}

void TransformChangeList::Forget(Transform& t) {
    for (int i = 0; i < listCount_; ++i) {
        const auto c = static_cast<size_t>(i);
        const int32_t slot = t.changeSlots_[c];
        if (slot < 0 || !lists_[c]) continue;
        // Nulled rather than erased, since erasing would shift later entries away from the
        // positions their transforms store.
        lists_[c]->changed_[static_cast<size_t>(slot)] = nullptr;
        t.changeSlots_[c] = -1;
    }
}

}  // namespace engine
