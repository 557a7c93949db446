/*
 * Gives game objects pooled components and a parent and child hierarchy. Every component comes
 * from a pool found by name, by type or as a typed singleton, and passes through attachWired,
 * which sets its owner, runs a wiring step and only then lists it as a (pool, component) entry;
 * removal unlinks the entry before the pool frees it. The cached transform_ is set when a
 * transform is attached and cleared whenever that component goes. Reparenting moves an object
 * between the manager's root list and a parent's children, then refreshes the subtree's transforms
 * according to the chosen placement. Handle ids pair a page generation with a per-object serial.
 */
#include "world/GameObject.h"

#include <cstring>
#include <ostream>

#include "audio/AudioComponent.h"
#include "core/SwapRemove.h"
#include "graphics/ParticleEmitterComponent.h"
#include "physics/AABBCollider.h"
#include "physics/BoxCollider.h"
#include "physics/CircleCollider.h"
#include "physics/RigidBody.h"
#include "world/ComponentPool.h"
#include "world/GameObjectManager.h"
#include "world/GlobalComponentManager.h"
#include "world/LuaScriptComponent.h"
#include "world/TransformComponent.h"

namespace Orva {

std::uint64_t ActiveFlag::changes_ = 0;
std::uint32_t GameObject::objectCounter_ = 0;
std::uint32_t GameObject::lastHandleSerial_ = 0;
std::uint32_t GameObject::pageGeneration_ = 0;

GameObject::GameObject() : objectID(takeObjectNumber())
{
    // A second takeObjectNumber call, separate from the one that set objectID, supplies the number
    // in the default name.
    name = "GameObject" + std::to_string(takeObjectNumber());
}

GameObject::GameObject(const std::string& objectName) : objectID(takeObjectNumber()), name(objectName) {}

GameObject::GameObject(std::string&& objectName) : objectID(takeObjectNumber()), name(std::move(objectName))
{
}

std::uint64_t GameObject::handleId(const GameObject& object) noexcept
{
    // The generation fills the high 32 bits and the serial the low 32; generation 2 and serial 7
    // give 8589934599.
    return std::uint64_t{pageGeneration_} << 32 | object.handleSerial_;
}

bool GameObject::handleHolds(const GameObject* slot, std::uint64_t id) noexcept
{
    // An id matches only while pageGeneration_ is unchanged and the slot still carries the same
    // serial, so raising the generation invalidates every earlier id. The slot must not be null.
    return id >> 32 == pageGeneration_ && slot->handleSerial_ == static_cast<std::uint32_t>(id);
}

// Components ------------------------------------------------------------------------------

IComponentPool* GameObject::findPoolOfType(const std::type_info& type)
{
    return GlobalComponentManager::getInstance().getPoolOfType(type);
}

template <class Wire> BaseComponent* GameObject::attachWired(IComponentPool* pool, Wire&& wire)
{
    // An unknown pool name or type reaches here as null, and nothing is allocated.
    if (!pool) {
        return nullptr;
    }
    BaseComponent* component = pool->allocate();
    // The owner is set before wiring so the wiring step can reach this object.
    component->setOwner(this);
    try {
        // The entry is added only after wiring succeeds. If wiring or the emplace throws, the
        // transform cache is undone, the component goes back to its pool and the exception
        // propagates, so the object is left as it was.
        wire(*component);
        components_.emplace_back(pool, component);
    } catch (...) {
        if (transform_ == component) {
            transform_ = nullptr;
        }
        pool->free(component);
        throw;
    }
    return component;
}

BaseComponent* GameObject::attachFromPool(IComponentPool* pool)
{
    return attachWired(pool, [](BaseComponent&) {});
}

BaseComponent* GameObject::addComponent(const char* poolName)
{
    if (!poolName) {
        return nullptr;
    }
    IComponentPool* pool = GlobalComponentManager::getInstance().getPoolByName(poolName);
    // A transform added by pool name is cached just as one added by type is.
    const bool isTransformPool = pool && pool->isType(typeid(TransformComponent));
    return attachWired(pool, [this, isTransformPool](BaseComponent& component) {
        if (isTransformPool) {
            cacheTransform(component);
        }
    });
}

void GameObject::cacheTransform(BaseComponent& component)
{
    transform_ = static_cast<TransformComponent*>(&component);
    transform_->forceUpdate();
}

BaseComponent* GameObject::addComponent(const std::string& poolName)
{
    return addComponent(poolName.c_str());
}

template <class Match> BaseComponent* GameObject::firstComponentWhere(Match&& match) const
{
    for (const ComponentEntry& entry : components_) {
        if (match(entry)) {
            return entry.second;
        }
    }
    return nullptr;
}

template <class Match> void GameObject::removeFirstComponentWhere(Match&& match)
{
    // Only the first matching entry is removed, and no match does nothing.
    const auto found = std::find_if(components_.begin(), components_.end(), match);
    if (found == components_.end()) {
        return;
    }
    // Unlinked before the pool destroys the component, so a destructor that walks the list
    // never meets it.
    const auto [pool, component] = *found;
    components_.erase(found);
    // Clearing the cache keeps transform_ from pointing into freed pool memory.
    if (component == transform_) {
        transform_ = nullptr;
    }
    pool->free(component);
}

namespace {

auto poolNamed(const char* poolName)
{
    return [poolName](const GameObject::ComponentEntry& entry) {
        // The pool name must match exactly, compared with strcmp.
        return std::strcmp(entry.first->getName(), poolName) == 0;
    };
}

auto poolOfType(const std::type_info& type)
{
    return [&type](const GameObject::ComponentEntry& entry) { return entry.first->isType(type); };
}

} // namespace

BaseComponent* GameObject::getComponent(const char* poolName) const
{
    // A null name finds nothing.
    return poolName ? firstComponentWhere(poolNamed(poolName)) : nullptr;
}

BaseComponent* GameObject::getComponent(const std::string& poolName) const
{
    return getComponent(poolName.c_str());
}

void GameObject::removeComponent(BaseComponent* component)
{
    // Matches by pointer, so a component not attached to this object leaves everything unchanged.
    removeFirstComponentWhere([component](const ComponentEntry& entry) { return entry.second == component; });
}

void GameObject::removeComponent(const char* poolName)
{
    if (poolName) {
        removeFirstComponentWhere(poolNamed(poolName));
    }
}

void GameObject::removeComponent(const std::string& poolName)
{
    removeComponent(poolName.c_str());
}

BaseComponent* GameObject::findComponentOfType(const std::type_info& type) const
{
    return firstComponentWhere(poolOfType(type));
}

void GameObject::removeComponentOfType(const std::type_info& type)
{
    removeFirstComponentWhere(poolOfType(type));
}

void GameObject::releaseComponents()
{
    while (!components_.empty()) {
        // Each pass removes the front entry, so components are freed in the order they were
        // attached.
        removeFirstComponentWhere([](const ComponentEntry&) { return true; });
    }
    transform_ = nullptr;
}

Physics::BaseCollider* GameObject::getCollider() const
{
    // Only box, circle and AABB pools count as colliders, and the first such entry wins.
    return static_cast<Physics::BaseCollider*>(firstComponentWhere([](const ComponentEntry& entry) {
        const IComponentPool& pool = *entry.first;
        return pool.isType(typeid(Physics::BoxCollider)) || pool.isType(typeid(Physics::CircleCollider)) ||
               pool.isType(typeid(Physics::AABBCollider));
    }));
}

template <> TransformComponent* GameObject::addComponent<TransformComponent>()
{
    return static_cast<TransformComponent*>(
        attachWired(&ComponentPool<TransformComponent>::getInstance(),
                    [this](BaseComponent& component) { cacheTransform(component); }));
}

namespace {

void joinColliderList(BaseComponent& component)
{
    // Box and circle colliders are initialised through the base class before their entry is
    // listed.
    static_cast<Physics::BaseCollider&>(component).init();
}

} // namespace

template <> Physics::BoxCollider* GameObject::addComponent<Physics::BoxCollider>()
{
    return static_cast<Physics::BoxCollider*>(
        attachWired(findPoolOfType(typeid(Physics::BoxCollider)), joinColliderList));
}

template <> Physics::CircleCollider* GameObject::addComponent<Physics::CircleCollider>()
{
    return static_cast<Physics::CircleCollider*>(
        attachWired(findPoolOfType(typeid(Physics::CircleCollider)), joinColliderList));
}

template <> Physics::AABBCollider* GameObject::addComponent<Physics::AABBCollider>()
{
    return static_cast<Physics::AABBCollider*>(
        attachWired(findPoolOfType(typeid(Physics::AABBCollider)),
                    [](BaseComponent& component) { static_cast<Physics::AABBCollider&>(component).init(); }));
}

template <> Physics::RigidBody* GameObject::addComponent<Physics::RigidBody>()
{
    Physics::BaseCollider* collider = getCollider();
    // A rigid body needs both a collider and a transform already attached; otherwise nothing is
    // allocated.
    if (!collider || !transform_) {
        return nullptr;
    }
    return static_cast<Physics::RigidBody*>(attachWired(
        &ComponentPool<Physics::RigidBody>::getInstance(), [this, collider](BaseComponent& component) {
            auto& body = static_cast<Physics::RigidBody&>(component);
            // The body is initialised first, then handed to the collider. If either step throws,
            // attachWired frees the body.
            body.init(collider, transform_);
            collider->attachRigidBody(&body);
        }));
}

template <> Graphics::ParticleEmitterComponent* GameObject::addComponent<Graphics::ParticleEmitterComponent>()
{
    return static_cast<Graphics::ParticleEmitterComponent*>(
        attachWired(findPoolOfType(typeid(Graphics::ParticleEmitterComponent)), [](BaseComponent& component) {
            static_cast<Graphics::ParticleEmitterComponent&>(component).init();
        }));
}

template <> Audio::AudioComponent* GameObject::addComponent<Audio::AudioComponent>()
{
    return static_cast<Audio::AudioComponent*>(
        attachWired(findPoolOfType(typeid(Audio::AudioComponent)),
                    [](BaseComponent& component) { static_cast<Audio::AudioComponent&>(component).init(); }));
}

// Script components -----------------------------------------------------------------------

// Listed before its instance is made, so that a class that does not exist finds the new
// component to take it off again; then there is nothing to return.
LuaScriptComponent* GameObject::addLuaScript(const std::string& className)
{
    auto* component =
        static_cast<LuaScriptComponent*>(attachFromPool(&ComponentPool<LuaScriptComponent>::getInstance()));
    try {
        return component->initScriptForGame(className) ? component : nullptr;
    } catch (...) {
        // Removal is by pointer, so it does nothing if initialisation has already taken the
        // component off.
        removeComponent(component);
        throw;
    }
}

namespace {

// Script components are told apart by their type number, which no other component shares.
auto runsScriptClass(const std::string& className)
{
    // Captures the name by reference, so the predicate must be used before that string goes away.
    return [&className](const GameObject::ComponentEntry& entry) {
        // The type number is checked first, so the cast applies only to script components.
        return entry.second->type == LuaScriptComponent::TypeNumber &&
               static_cast<const LuaScriptComponent*>(entry.second)->ScriptClassName == className;
    };
}

} // namespace

LuaScriptComponent* GameObject::getLuaScript(const std::string& className) const
{
    return static_cast<LuaScriptComponent*>(firstComponentWhere(runsScriptClass(className)));
}

void GameObject::removeLuaScript(const std::string& className)
{
    removeFirstComponentWhere(runsScriptClass(className));
}

// Hierarchy -------------------------------------------------------------------------------

bool GameObject::isAncestorOf(const GameObject* object) const noexcept
{
    // The walk starts at the object's parent, so an object is not its own ancestor, and a null
    // object has no ancestors.
    for (const GameObject* above = object ? object->parent_ : nullptr; above; above = above->parent_) {
        if (above == this) {
            return true;
        }
    }
    return false;
}

template <class Visit> void GameObject::forEachTransformInSubtree(Visit&& visit)
{
    // Visits this transform, then each child's subtree depth-first. Objects without a transform
    // are skipped, but their children are still visited.
    if (transform_) {
        visit(*transform_);
    }
    for (GameObject* child : children_) {
        child->forEachTransformInSubtree(visit);
    }
}

void GameObject::leaveParent()
{
    // Requires parent_ to be set; childIndex_ locates this object in the parent's list.
    swapRemoveIndexed(parent_->children_, this, &GameObject::childIndex_);
    if (transform_) {
        transform_->decoupleFromParent();
    }
    parent_ = nullptr;
}

void GameObject::reparent(GameObject* newParent, Placement placement)
{
    // A loop in the hierarchy would make every walk over it (transform updates, destruction,
    // dumps) run forever.
    if (newParent == this || isAncestorOf(newParent)) {
        // If A is B's parent, then A.setParent(B) returns here and nothing changes.
        return;
    }
    GameObject* const oldParent = parent_;
    // A parentless object sits on the root list and leaves it only when it gains a parent; null to
    // null changes nothing.
    if (oldParent) {
        leaveParent();
    } else if (newParent) {
        GameObjectManager::getInstance().removeGameObjectFromRoot(this);
    }

    if (!newParent) {
        if (oldParent) {
            // Only an object that had a parent rejoins the root list, since a parentless one is
            // already there.
            GameObjectManager::getInstance().addGameObjectToRoot(this);
        }
        return;
    }
    parent_ = newParent;
    newParent->children_.push_back(this);
    // The stored position lets leaveParent find this object without a search.
    childIndex_ = newParent->children_.size() - 1;
    switch (placement) {
    case Placement::WorldAsLocal:
        // The whole subtree is marked dirty, then this transform is updated at once.
        forEachTransformInSubtree([](TransformComponent& transform) { transform.markDirty(); });
        if (transform_) {
            transform_->forceUpdate();
        }
        break;
    case Placement::KeepWorld:
        // Each transform in the subtree is rebased on its new parent.
        forEachTransformInSubtree([](TransformComponent& transform) { transform.rebaseOnParent(); });
        break;
    case Placement::Recompute:
        // Only marks the subtree dirty; the transforms are recomputed later.
        forEachTransformInSubtree([](TransformComponent& transform) { transform.markDirty(); });
        break;
    }
}

void GameObject::setParent(GameObject* parent)
{
    reparent(parent, Placement::WorldAsLocal);
}

void GameObject::setParent(GameObject* parent, bool keepWorldPlacement)
{
    reparent(parent, keepWorldPlacement ? Placement::KeepWorld : Placement::Recompute);
}

void GameObject::unparent()
{
    if (!parent_) {
        return;
    }
    leaveParent();
    // Unlike reparent(nullptr), this always returns the object to the root list.
    GameObjectManager::getInstance().addGameObjectToRoot(this);
}

void GameObject::addChild(GameObject* child)
{
    if (child) {
        // Going through setParent applies the loop check and takes the child from any former
        // parent.
        child->setParent(this);
    }
}

void GameObject::removeChild(GameObject* child)
{
    // A child that belongs to another parent is left alone.
    if (child && child->parent_ == this) {
        child->unparent();
    }
}

void GameObject::removeChild(const std::string& childName)
{
    // Only direct children are searched, and the first with that name is taken.
    if (GameObject* child = getChild(childName)) {
        child->unparent();
    }
}

GameObject* GameObject::getChild(const std::string& childName) const
{
    const auto found =
        std::find_if(children_.begin(), children_.end(),
                     [&childName](const GameObject* child) { return child->name == childName; });
    return found != children_.end() ? *found : nullptr;
}

GameObject* GameObject::getChild(unsigned index) const
{
    return index < children_.size() ? children_[index] : nullptr;
}

void GameObject::updateChildTransforms()
{
    for (GameObject* child : children_) {
        if (child->transform_) {
            // Its forceUpdate goes on to the child's own descendants.
            child->transform_->forceUpdate();
        } else {
            // A child without a transform passes the update on to its own children.
            child->updateChildTransforms();
        }
    }
}

void GameObject::doHiearchyDump(std::ostream& out, unsigned depth) const
{
    // Two spaces per level, so depth 3 indents by 6.
    const std::string pad(2 * static_cast<std::size_t>(depth), ' ');
    out << pad << "=== " << name << " Data Dump === \n";
    out << pad << "Component list:";
    for (const ComponentEntry& entry : components_) {
        // Pool names follow the header on the same line, each with a trailing comma.
        out << entry.first->getName() << ", ";
    }
    out << " last!\n";
    if (parent_) {
        out << pad << "Parent's name:" << parent_->name << "\n";
    } else {
        out << pad << "-NO PARENT-\n";
    }
    out << pad << name << "'s Child list:\n";
    for (const GameObject* child : children_) {
        // Children are dumped one level deeper, each followed by a blank line.
        child->doHiearchyDump(out, depth + 1);
        out << "\n";
    }
    out << "\n";
    out << pad << "End of " << name << "'s Child list\n";
    out << pad << "=== " << name << " End Data Dump === \n\n";
}

} // namespace Orva
