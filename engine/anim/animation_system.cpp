/*
 * Advances a sorted list of animators while letting that list change under the walk. Outside a
 * walk, joins and leaves edit the list directly; during one, joins queue in m_joined and leaves
 * only null their entry, and animate settles both once its loop is done.
 */
#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator.h"

namespace engine {

namespace {
bool bySequence(const Animator* a, const Animator* b) { return a->sequence() < b->sequence(); }
}  // namespace

void AnimationSystem::animate(float deltaTime) {
    m_walking = true;
    for (std::size_t i = 0; i < m_animators.size(); ++i)
        if (Animator* a = m_animators[i]) a->update(deltaTime);
    m_walking = false;
    if (m_holes) {
        // Nulls must go before the queued joins are placed, since bySequence dereferences the
        // entries it compares.
        std::erase(m_animators, nullptr);
        m_holes = false;
    }
    if (!m_joined.empty()) {
        for (Animator* a : m_joined) m_animators.insert(std::upper_bound(m_animators.begin(), m_animators.end(), a, bySequence), a);
        m_joined.clear();
    }
}

std::size_t AnimationSystem::size() const {
    return std::count_if(m_animators.begin(), m_animators.end(), [](Animator* a) { return a != nullptr; }) +
           m_joined.size();
}

void AnimationSystem::join(Animator& animator) {
    if (m_walking) {
        m_joined.push_back(&animator);
        return;
    }
    // Joins mostly come in creation order: appending is the common case.
    if (m_animators.empty() || bySequence(m_animators.back(), &animator))
        m_animators.push_back(&animator);
    else
        m_animators.insert(std::upper_bound(m_animators.begin(), m_animators.end(), &animator, bySequence), &animator);
}

void AnimationSystem::leave(Animator& animator) {
    // An animator still waiting in the queue has no entry in the main list, so there is nothing
    // more to undo.
    if (std::erase(m_joined, &animator) > 0) return;
    auto it = std::find(m_animators.begin(), m_animators.end(), &animator);
    if (it == m_animators.end()) return;
    if (m_walking) {
        *it = nullptr;
        m_holes = true;
    } else {
        m_animators.erase(it);
    }
}

}  // namespace engine
