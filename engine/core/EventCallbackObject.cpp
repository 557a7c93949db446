#include "core/EventCallbackObject.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <unordered_set>

namespace Orva {

namespace {

// Senders are made by the engine's start-up and by static objects alike; built on first use.
std::unordered_set<IEventSender*>& liveSenders()
{
    static std::unordered_set<IEventSender*> senders;
    return senders;
}

} // namespace

IEventSender::IEventSender()
{
    liveSenders().insert(this);
}

IEventSender::IEventSender(const IEventSender&) : IEventSender() {}

IEventSender::~IEventSender()
{
    liveSenders().erase(this);
}

void IEventSender::ownerDestroyed(const EventCallbackObject*) {}

bool IEventSender::isLive(const IEventSender* sender) noexcept
{
    return liveSenders().contains(const_cast<IEventSender*>(sender));
}

void IEventSender::notifyOwnerDestroyed(const EventCallbackObject* owner)
{
    for (IEventSender* sender : liveSenders()) {
        sender->ownerDestroyed(owner);
    }
}

EventCallbackObject::~EventCallbackObject()
{
    notifySenders();
    IEventSender::notifyOwnerDestroyed(this);
}

void EventCallbackObject::clearEvents()
{
    notifySenders();
    // The storage goes back too: a cleared record holds nothing of the memory pools, so its
    // owner may outlive them.
    SubscriptionList().swap(records_);
    decltype(nextOfKind_)().swap(nextOfKind_);
    decltype(kinds_)().swap(kinds_);
    dropped_ = 0;
}

std::size_t EventCallbackObject::KindHash::operator()(const Kind& kind) const noexcept
{
    return std::hash<const IEventSender*>()(kind.sender) ^ (std::size_t{kind.code} * 0x9E3779B97F4A7C15ULL);
}

void EventCallbackObject::addSubscription(std::uint32_t code, IEventSender* sender)
{
    records_.emplace_back(code, sender);
    nextOfKind_.push_back(NoRecord);
    link(static_cast<std::uint32_t>(records_.size() - 1));
}

// Appends the record at `position`, the last of its kind, to its kind's chain.
void EventCallbackObject::link(std::uint32_t position)
{
    const auto& [code, sender] = records_[position];
    const auto [kind, added] = kinds_.try_emplace(Kind{code, sender}, Chain{position, position});
    if (!added) {
        nextOfKind_[kind->second.last] = position;
        kind->second.last = position;
    }
}

bool EventCallbackObject::removeSubscription(std::uint32_t code, const IEventSender* sender)
{
    const auto kind = kinds_.find(Kind{code, sender});
    if (kind == kinds_.end()) {
        return false;
    }
    const std::uint32_t first = kind->second.first;
    records_[first].second = nullptr;
    if (nextOfKind_[first] == NoRecord) {
        kinds_.erase(kind);
    } else {
        kind->second.first = nextOfKind_[first];
    }
    if (++dropped_ * 2 > records_.size()) {
        compact();
    }
    return true;
}

EventCallbackObject::SubscriptionList EventCallbackObject::subscriptions() const
{
    SubscriptionList kept;
    kept.reserve(records_.size() - dropped_);
    std::copy_if(records_.begin(), records_.end(), std::back_inserter(kept),
                 [](const Subscription& record) { return record.second != nullptr; });
    return kept;
}

// The kept records close up in order; a kind's chain holds kept records only (its dropped
// ones were its first), so the chains are renumbered, not laid anew.
void EventCallbackObject::compact()
{
    std::vector<std::uint32_t> placed(records_.size(), NoRecord);
    std::uint32_t kept = 0;
    for (std::uint32_t position = 0; position < records_.size(); ++position) {
        if (records_[position].second != nullptr) {
            placed[position] = kept;
            records_[kept] = records_[position];
            nextOfKind_[kept] = nextOfKind_[position];
            ++kept;
        }
    }
    records_.resize(kept);
    nextOfKind_.resize(kept);
    for (std::uint32_t& next : nextOfKind_) {
        if (next != NoRecord) {
            next = placed[next];
        }
    }
    for (auto& [kind, chain] : kinds_) {
        chain = Chain{placed[chain.first], placed[chain.last]};
    }
    dropped_ = 0;
}

void EventCallbackObject::notifySenders()
{
    // Senders only queue the removal; none of them touches this list while it is walked. A
    // dropped record's null sender is never live.
    for (const Subscription& subscription : records_) {
        if (IEventSender::isLive(subscription.second)) {
            subscription.second->stopListening(this, subscription.first);
        }
    }
}

} // namespace Orva
