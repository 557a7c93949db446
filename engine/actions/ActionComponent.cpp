#include "actions/ActionComponent.h"

#include <memory>

namespace Orva::Actions {

// Lives on the stack of a step, so that it outlasts the component when a callback destroys
// it; the actions handed over are deleted when the step ends, whichever way it ends.
struct ActionComponent::Walk
{
    explicit Walk(ActionComponent& component) noexcept : component(component) { component.walk_ = this; }
    ~Walk()
    {
        if (!componentDestroyed) {
            closeGap();
            component.walk_ = nullptr;
        }
        detail::deleteAll(handedOver);
    }

    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // One move of the roots after the gap, however many the step has deleted.
    void closeGap() noexcept
    {
        component.actions_.erase(kept, next);
        next = kept;
    }

    ActionComponent& component;
    // The roots before kept ran this step and stay; the one at next runs now, those after it
    // are still to run or were added during the step. The places between are the gap: a
    // deleted root's, or one whose root moved down to kept.
    std::size_t kept = 0;
    std::size_t next = 0;
    // What the destructor hands over when the component goes during the step.
    ActionList handedOver;
    bool componentDestroyed = false;
};

ActionComponent::~ActionComponent()
{
    if (walk_) {
        walk_->closeGap();
        walk_->componentDestroyed = true;
        // Nothing was handed over before: a component is destroyed once.
        walk_->handedOver.swap(actions_);
        return;
    }
    detail::deleteAll(actions_);
}

void ActionComponent::update(float dt)
{
    if (walk_) {
        return;
    }
    Walk walk(*this);
    // Roots added during the step start at the next one. Only this loop deletes roots while
    // it runs: destroy calls merely mark them. It moves the roots that stay down over the
    // places of the ones deleted, so a step costs the same however many roots finish in it.
    // By index: roots appended meanwhile may move the list.
    for (std::size_t count = actions_.size(); count > 0; --count) {
        ActionBase* const action = actions_[walk.next];
        const bool finished = action->done || action->update(dt);
        if (walk.componentDestroyed) {
            return;
        }
        ++walk.next;
        if (finished) {
            delete action;
        } else {
            actions_[walk.kept++] = action;
        }
    }
}

const ActionList& ActionComponent::getActions() const noexcept
{
    if (walk_) {
        walk_->closeGap();
    }
    return actions_;
}

ActionComponent::Gap ActionComponent::gap() const noexcept
{
    return walk_ ? Gap{walk_->kept, walk_->next} : Gap{};
}

void ActionComponent::addRootAction(ActionBase* action)
{
    if (!action) {
        return;
    }
    std::unique_ptr<ActionBase> owned(action);
    actions_.push_back(action);
    owned.release();
}

ActionGroup* ActionComponent::createActionGroup()
{
    auto* const group = new ActionGroup();
    addRootAction(group);
    return group;
}

ActionSequence* ActionComponent::createActionSequence()
{
    auto* const sequence = new ActionSequence();
    addRootAction(sequence);
    return sequence;
}

void ActionComponent::destroyAllActions()
{
    if (!walk_) {
        detail::destroyAllInList(actions_);
        return;
    }
    finishAllActions();
}

void ActionComponent::finishAllActions() noexcept
{
    const Gap freed = gap();
    for (std::size_t place = 0; place < freed.from; ++place) {
        actions_[place]->done = true;
    }
    for (std::size_t place = freed.to; place < actions_.size(); ++place) {
        actions_[place]->done = true;
    }
}

void ActionComponent::destroyOneAction(int index)
{
    if (!walk_) {
        detail::destroyOneInList(actions_, index);
        return;
    }
    if (index < 0) {
        return;
    }
    // The index counts the roots only: past the gap it lies the gap's length further on.
    const Gap freed = gap();
    std::size_t place = static_cast<std::size_t>(index);
    if (place >= freed.from) {
        place += freed.to - freed.from;
    }
    if (place < actions_.size()) {
        actions_[place]->done = true;
    }
}

} // namespace Orva::Actions
