/*
 * Stores an ordered run of action pointers between head_ and end_ in either the inline array or
 * one allocator block. Dropping the front only advances head_, and appends grow through makeRoom,
 * which reuses the room freed before the front or moves to a block twice the size.
 */
#include "actions/ActionList.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "core/OrvaAllocator.h"

namespace Orva::Actions {

ActionList::~ActionList()
{
    if (block_) {
        // Only a block is given back. With block_ null the pointers sit in the inline array, which
        // is part of the list itself.
        OrvaAllocator<ActionBase*>().deallocate(block_, capacity_);
    }
}

void ActionList::push_back(ActionBase* action)
{
    if (end_ == capacity_) {
        makeRoom();
    }
    data()[end_++] = action;
}

void ActionList::pop_front() noexcept
{
    // When the last action is dropped, both indices go back to 0, so an emptied list reuses its
    // room from the start without a move.
    if (++head_ == end_) {
        head_ = end_ = 0;
    }
}

void ActionList::erase(size_type first, size_type last) noexcept
{
    ActionBase** const from = data() + head_;
    // The indices count from the front. With head_ 2 and end_ 7, erase(1, 3) copies the places 5
    // and 6 down to 3 and 4, and end_ becomes 5.
    std::copy(from + last, data() + end_, from + first);
    end_ -= static_cast<std::uint32_t>(last - first);
}

void ActionList::swap(ActionList& other) noexcept
{
    std::swap(head_, other.head_);
    std::swap(end_, other.end_);
    std::swap(block_, other.block_);
    // The inline arrays are swapped element by element, so a list kept inline keeps its pointers
    // after the swap.
    std::swap(inline_, other.inline_);
    std::swap(capacity_, other.capacity_);
}

void ActionList::makeRoom()
{
    ActionBase** const from = data();
    // With capacity 8, head_ 4 and end_ 8, the four actions slide to places 0 to 3 and end_
    // becomes 4, with no allocation.
    if (head_ >= capacity_ / 2) {
        std::copy(from + head_, from + end_, from);
        end_ -= head_;
        head_ = 0;
        return;
    }
    if (capacity_ > std::numeric_limits<std::uint32_t>::max() / 2) {
        throw std::bad_alloc();
    }
    const std::uint32_t capacity = capacity_ * 2;
    // The new block is allocated before anything changes, so if allocation throws the list is left
    // as it was.
    ActionBase** const block = OrvaAllocator<ActionBase*>().allocate(capacity);
    std::copy(from + head_, from + end_, block);
    if (block_) {
        OrvaAllocator<ActionBase*>().deallocate(block_, capacity_);
    }
    block_ = block;
    capacity_ = capacity;
    end_ -= head_;
    head_ = 0;
}

} // namespace Orva::Actions
