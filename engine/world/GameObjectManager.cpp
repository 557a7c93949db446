/*
 * Keeps game objects in pages of slots that never move, hands out free slots from a stack, and
 * tracks parentless objects in the root list by index. Every slot always holds an object: a
 * placeholder flagged only as in pages while free, or a live one between construct and
 * destroyContents, so the flags of any slot can be read. Creation takes the top free slot,
 * registers the object as a root, then moves it under a parent if one is given. Destruction gives
 * back the components, unlinks the object, queues its descendants into the destroy lists and
 * rebuilds a placeholder; update drains those lists.
 */
#include "world/GameObjectManager.h"

#include <algorithm>
#include <iostream>
#include <new>

#include "core/SwapRemove.h"
#include "world/DataAnalyticManager.h"
#include "world/HeapPage.h"

namespace Orva {

namespace {

// Initial capacities only: the vectors grow past them.
constexpr std::size_t DestroyListCapacity = 50;
constexpr std::size_t RootListCapacity = 500;

// Analytics counts the objects of each stage once it exists.
Analytic::DataAnalyticManager* analytics()
{
    return Analytic::DataAnalyticManager::hasInstance() ? &Analytic::DataAnalyticManager::getInstance()
                                                        : nullptr;
}

} // namespace

GameObjectManager::GameObjectManager()
{
    GameObject::objectCounter_ = 0;
    destroyListA_.reserve(DestroyListCapacity);
    destroyListB_.reserve(DestroyListCapacity);
    rootObjects_.reserve(RootListCapacity);
    addPage();
}

GameObjectManager::~GameObjectManager()
{
    // destroyContents leaves placeholders behind, frees no slot and counts nothing, since the
    // whole pages go next.
    visitLive([this](GameObject* object) {
        destroyContents(*object);
        return false;
    });
    // The pages go: handles scripts still hold must not read them.
    ++GameObject::pageGeneration_;
    // Every slot holds an object, live or placeholder, so each gets one destructor call before its
    // block is released.
    for (GameObject* page : pages_) {
        for (unsigned i = 0; i < ObjectsPerPage; ++i) {
            page[i].~GameObject();
        }
    }
    for (void* block : rawPages_) {
        detail::releaseHeapPage(block);
    }
}

// Every slot of a page holds an object at all times: a free slot holds a placeholder with
// only the in-pages flag, so the flags of a free slot are always an object's to read.
void GameObjectManager::addPage()
{
    // Reserved before the page exists, for every slot of every page: the push_back in destroy then
    // never throws, and a failure here changes nothing.
    freeSlots_.reserve((pages_.size() + 1) * ObjectsPerPage);
    const detail::HeapPage<GameObject> page = detail::allocateHeapPage<GameObject>(ObjectsPerPage);
    // If the second push fails, the first is undone, so rawPages_ and pages_ stay paired and the
    // block is released.
    try {
        rawPages_.push_back(page.block);
        pages_.push_back(page.first);
    } catch (...) {
        if (rawPages_.size() > pages_.size()) {
            rawPages_.pop_back();
        }
        detail::releaseHeapPage(page.block);
        throw;
    }
    for (unsigned i = 0; i < ObjectsPerPage; ++i) {
        ::new (static_cast<void*>(page.first + i)) GameObject(GameObject::FreeSlotTag{});
    }
    // Pushed in reverse so the lowest slot ends on top: with 100 slots, slot 99 goes in first and
    // slot 0 last, so slots are handed out as 0, 1, 2 and on.
    for (unsigned i = ObjectsPerPage; i-- > 0;) {
        freeSlots_.push_back(page.first + i);
    }
}

template <class... NameArgument>
GameObject* GameObjectManager::construct(GameObject* parent, NameArgument&&... name)
{
    if (freeSlots_.empty()) {
        addPage();
    }
    // Room in the root list first, so that nothing can fail once the object exists.
    rootObjects_.push_back(nullptr);
    GameObject* const slot = freeSlots_.back();
    // The placeholder ends before the live object is built in its place; if that constructor
    // throws, a placeholder is rebuilt and the reserved root entry dropped, leaving the manager as
    // it was.
    slot->~GameObject();
    GameObject* object = nullptr;
    try {
        object = ::new (static_cast<void*>(slot)) GameObject(std::forward<NameArgument>(name)...);
    } catch (...) {
        ::new (static_cast<void*>(slot)) GameObject(GameObject::FreeSlotTag{});
        rootObjects_.pop_back();
        throw;
    }
    // The slot leaves the stack only once construction has succeeded.
    freeSlots_.pop_back();
    object->poolFlags_ = GameObject::LiveFlag | GameObject::InPagesFlag;
    // On wrap-around the serial skips 0, which a free slot holds: after 4294967295 comes 1.
    if (++GameObject::lastHandleSerial_ == 0) {
        ++GameObject::lastHandleSerial_;
    }
    object->handleSerial_ = GameObject::lastHandleSerial_;
    rootObjects_.back() = object;
    object->rootIndex_ = rootObjects_.size() - 1;
    ++objectCount_;
    ++allocationCount_;
    maxObjects_ = std::max(maxObjects_, objectCount_);
    if (auto* tracker = analytics()) {
        tracker->objectCreated();
    }
    // The object is a complete root first; setParent then moves it from the root list under the
    // parent.
    if (parent) {
        object->setParent(parent);
    }
    return object;
}

GameObject* GameObjectManager::create()
{
    return construct(nullptr);
}

GameObject* GameObjectManager::create(const std::string& name)
{
    return construct(nullptr, name);
}

GameObject* GameObjectManager::create(std::string&& name)
{
    return construct(nullptr, std::move(name));
}

GameObject* GameObjectManager::create(GameObject* parent)
{
    return construct(parent);
}

GameObject* GameObjectManager::create(const std::string& name, GameObject* parent)
{
    return construct(parent, name);
}

GameObject* GameObjectManager::create(std::string&& name, GameObject* parent)
{
    return construct(parent, std::move(name));
}

void GameObjectManager::addGameObjectToRoot(GameObject* object)
{
    rootObjects_.push_back(object);
    if (object) {
        object->rootIndex_ = rootObjects_.size() - 1;
    }
}

void GameObjectManager::removeGameObjectFromRoot(GameObject* object)
{
    // Nothing to search for: the many children of a destroyed parent would each walk the
    // whole list.
    if (object && object->rootIndex_ == GameObject::Orphaned) {
        return;
    }
    swapRemoveIndexed(rootObjects_, object, &GameObject::rootIndex_);
}

template <class Visit> GameObject* GameObjectManager::visitLive(Visit&& visit) const
{
    // By index: a visit may destroy objects, and a destructor may create some.
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        // pages_ is read anew on each pass, so a page added by a visit is visited too; the copied
        // page pointer stays valid because pages never move.
        GameObject* page = pages_[p];
        for (unsigned i = 0; i < ObjectsPerPage; ++i) {
            if (isLive(page + i) && visit(page + i)) {
                return page + i;
            }
        }
    }
    return nullptr;
}

GameObject* GameObjectManager::find(const std::string& name) const
{
    return visitLive([&name](const GameObject* object) { return object->name == name; });
}

GameObject* GameObjectManager::findUniqueID(unsigned id) const
{
    return visitLive([id](const GameObject* object) { return object->objectID == id; });
}

std::list<GameObject*> GameObjectManager::getAllObjects() const
{
    std::list<GameObject*> objects;
    visitLive([&objects](GameObject* object) {
        objects.push_back(object);
        return false;
    });
    return objects;
}

void GameObjectManager::destroyContents(GameObject& object)
{
    // Not live from here on: a component destructor that destroys this object again is
    // ignored.
    object.poolFlags_ = GameObject::InPagesFlag;
    object.releaseComponents();
    if (object.parent_) {
        object.leaveParent();
    } else {
        removeGameObjectFromRoot(&object);
    }
    // The children become orphans outside every list and are destroyed when the queue is
    // processed, not here.
    for (GameObject* child : object.children_) {
        queueForDestruction(child);
    }
    // The slot gets a placeholder again, keeping its in-pages flag readable.
    object.~GameObject();
    ::new (static_cast<void*>(&object)) GameObject(GameObject::FreeSlotTag{});
}

void GameObjectManager::queue(GameObject* object)
{
    (updating_ ? destroyListB_ : destroyListA_).emplace_back(object, object->objectID);
}

void GameObjectManager::queueForDestruction(GameObject* object)
{
    // Orphaning first means the later destroyContents takes the root branch, and
    // removeGameObjectFromRoot returns at once on Orphaned instead of touching the list.
    object->parent_ = nullptr;
    object->rootIndex_ = GameObject::Orphaned;
    queue(object);
    for (GameObject* child : object->children_) {
        queueForDestruction(child);
    }
    // Every descendant is already queued; clearing keeps this object's own destruction from
    // queueing them again.
    object->children_.clear();
}

void GameObjectManager::destroy(GameObject* object)
{
    if (!isLive(object)) {
        return;
    }
    destroyContents(*object);
    // Cannot fail: addPage reserved room for every slot.
    freeSlots_.push_back(object);
    ++freeCount_;
    --objectCount_;
    if (auto* tracker = analytics()) {
        tracker->objectDestroyed();
    }
}

void GameObjectManager::destroy(const std::string& name)
{
    destroy(find(name));
}

void GameObjectManager::destroyAllObjects()
{
    // An object that a destructor creates in a slot already passed survives its pass; the next
    // pass, while objects remain, reaches it.
    for (int pass = 0; pass < DestroyAllPasses && objectCount_ > 0; ++pass) {
        visitLive([this](GameObject* object) {
            destroy(object);
            return false;
        });
    }
    // The children that destruction queued here are live objects the passes visit on their own, so
    // their entries are dropped.
    destroyListA_.clear();
}

void GameObjectManager::destroyNextFrame(GameObject* object)
{
    if (object) {
        queue(object);
    }
}

void GameObjectManager::destroyNextFrameName(const std::string& name)
{
    visitLive([this, &name](GameObject* object) {
        if (object->name == name) {
            queue(object);
        }
        return false;
    });
}

void GameObjectManager::processDestroyList(DestroyList& list)
{
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Example: an object queued with id 7, destroyed at once and its slot reused by an object
        // of id 12, is live, but 12 differs from 7, so the entry is skipped.
        const auto [object, id] = list[i];
        if (isLive(object) && object->objectID == id) {
            destroy(object);
        }
    }
    list.clear();
}

void GameObjectManager::update()
{
    // Static, so it acts on the singleton; the flag decides which list new requests join while
    // each list drains.
    GameObjectManager& manager = getInstance();
    manager.updating_ = true;
    manager.processDestroyList(manager.destroyListA_);
    manager.updating_ = false;
    manager.processDestroyList(manager.destroyListB_);
}

void GameObjectManager::doMemoryDump(std::ostream& out) const
{
    out << "=============================\n"
        << "Game Object Manager Statistics and Memory Dump\n"
        << "Object Count: " << objectCount_ << "\n"
        << "Allocation Count: " << allocationCount_ << "\n"
        << "Free Count: " << freeCount_ << "\n"
        << "Maximum Object at any time: " << maxObjects_ << "\n"
        << "Total memory: " << getTotalMemoryAllocationCount() << "\n"
        << "======== End of Report ======\n";
}

void GameObjectManager::doMemoryDumpForScript() const
{
    doMemoryDump(std::cout);
}

void GameObjectManager::doHiearchyDump(std::ostream& out) const
{
    out << "=============================\n"
        << "Game Object Manager Hiearchy Dump\n";
    // Only roots are walked: orphaned children awaiting destruction sit in no list and are not
    // dumped.
    for (const GameObject* root : rootObjects_) {
        root->doHiearchyDump(out, 1);
    }
    out << "======== End of Report ======\n";
}

void GameObjectManager::doHiearchyDumpForScript() const
{
    doHiearchyDump(std::cout);
}

} // namespace Orva
