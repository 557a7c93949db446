/*
 * Checks how game objects move between the manager's root list and each parent's child list, where
 * removing an entry moves the last entry into its slot and every addition appends. Helpers copy
 * those lists into vectors so whole orders can be compared, build objects with settled transforms,
 * and compare x and y placements. Fixed tests cover parenting calls, refused loops, local and
 * world placement on reparenting, and the dump text. A last test drives the engine and
 * HierarchyModel through the same random operations and compares every list after each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "WorldFixture.h"
#include "core/SwapRemove.h"
#include "world/ComponentPool.h"
#include "world/TransformComponent.h"

namespace {

using Orva::GameObject;
using Orva::TransformComponent;
using Vector3 = TransformComponent::Vector3;

// A quarter turn in radians; under it a parent maps local (x, y) to (-y, x) before adding its own
// translation.
constexpr float HalfPi = 1.57079632679f;

// Copies the manager's root list in order, so EXPECT_EQ compares it with an expected vector entry
// by entry.
std::vector<GameObject*> roots()
{
    const auto& list = Orva::GameObjectManager::getInstance().getRootObjectList();
    return {list.begin(), list.end()};
}

std::vector<GameObject*> children(const GameObject* object)
{
    return {object->getChildren().begin(), object->getChildren().end()};
}

// Runs one update of every pooled transform with a step of 0.016; tests call it to see placements
// that a reparenting leaves for the next step.
void stepTransforms()
{
    Orva::ComponentPool<TransformComponent>::getInstance().update(0.016f);
}

class HierarchyTest : public WorldTest
{
protected:
    // An object with a transform at the given local placement, settled.
    static GameObject* placed(const std::string& name, Vector3 translation, float rotation = 0.0f,
                              Vector3 scale = {1.0f, 1.0f, 1.0f})
    {
        GameObject* object = objects().create(name);
        TransformComponent* transform = object->addComponent<TransformComponent>();
        transform->setLocalTranslation(translation);
        transform->setLocalRotationRad(rotation);
        transform->setLocalScale(scale);
        // Settles the world placement now, so world values match the local ones just set without
        // waiting for stepTransforms().
        transform->forceUpdate();
        return object;
    }
};

// Ignores z and accepts x and y each within 1e-5; on failure the message prints both pairs.
testing::AssertionResult isNear(const Vector3& actual, float x, float y)
{
    if (std::fabs(actual.x - x) <= 1e-5f && std::fabs(actual.y - y) <= 1e-5f) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ") is not near (" << x << ", " << y << ")";
}

// The object must have a transform, as placed() gives it.
testing::AssertionResult worldAt(const GameObject* object, float x, float y)
{
    return isNear(object->getTransform()->getWorldTranslation(), x, y);
}

testing::AssertionResult localAt(const GameObject* object, float x, float y)
{
    return isNear(object->getTransform()->getLocalTranslation(), x, y);
}

TEST_F(HierarchyTest, ParentingMovesObjectsBetweenTheRootListAndChildListsSwappingTheLastIn)
{
    GameObject* a = objects().create("A");
    GameObject* b = objects().create("B");
    GameObject* c = objects().create("C");
    GameObject* d = objects().create("D");
    ASSERT_EQ(roots(), (std::vector<GameObject*>{a, b, c, d}));

    // Removing b (index 1) from a, b, c, d moves the last entry d into its slot, giving a, d, c.
    b->setParent(a);
    EXPECT_EQ(roots(), (std::vector<GameObject*>{a, d, c}));
    EXPECT_EQ(b->getParent(), a);
    a->addChild(c);
    a->addChild(d);
    EXPECT_EQ(roots(), (std::vector<GameObject*>{a}));
    EXPECT_EQ(children(a), (std::vector<GameObject*>{b, c, d}));

    // Creating with a parent appends to that child list and leaves the root list alone.
    GameObject* e = objects().create("E", a);
    EXPECT_EQ(children(a), (std::vector<GameObject*>{b, c, d, e}));
    EXPECT_EQ(roots(), (std::vector<GameObject*>{a}));

    a->removeChild(c); // a middle child: the last takes its index
    EXPECT_EQ(children(a), (std::vector<GameObject*>{b, e, d}));
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(roots(), (std::vector<GameObject*>{a, c}));

    a->removeChild(c); // not a child any more
    // Removal by name finds d, the last child, so nothing moves; an unknown name or a non-child
    // changes nothing.
    a->removeChild("D");
    a->removeChild("Nobody");
    EXPECT_EQ(children(a), (std::vector<GameObject*>{b, e}));
    EXPECT_EQ(roots(), (std::vector<GameObject*>{a, c, d}));

    e->setParent(b); // from one parent to another: never through the root list
    EXPECT_EQ(children(a), (std::vector<GameObject*>{b}));
    EXPECT_EQ(children(b), (std::vector<GameObject*>{e}));
    EXPECT_EQ(roots(), (std::vector<GameObject*>{a, c, d}));

    // A detached object is appended to the end of the root list.
    b->unparent();
    EXPECT_FALSE(a->hasChildren());
    EXPECT_EQ(roots(), (std::vector<GameObject*>{a, c, d, b}));
}

TEST_F(HierarchyTest, RootObjectsStayOnceInTheRootList)
{
    GameObject* a = objects().create(static_cast<GameObject*>(nullptr));
    GameObject* b = objects().create("B", nullptr);
    // On a root, unparenting or setting a null parent, with or without keeping placement, adds no
    // second entry.
    a->unparent();
    a->setParent(nullptr);
    b->setParent(nullptr, true);
    EXPECT_EQ(roots(), (std::vector<GameObject*>{a, b}));
}

TEST_F(HierarchyTest, ChildLookups)
{
    GameObject* a = objects().create("A");
    GameObject* first = objects().create("Twin", a);
    GameObject* second = objects().create("Twin", a);
    EXPECT_EQ(a->getChildCount(), 2);
    EXPECT_TRUE(a->hasChildren());
    // Name lookup is case-sensitive and returns the first match in list order.
    EXPECT_EQ(a->getChild("Twin"), first);
    EXPECT_EQ(a->getChild("twin"), nullptr);
    EXPECT_EQ(a->getChild(0u), first);
    EXPECT_EQ(a->getChild(1u), second);
    EXPECT_EQ(a->getChild(static_cast<unsigned>(a->getChildCount())), nullptr);
    EXPECT_TRUE(a->isAncestorOf(second));
    EXPECT_FALSE(second->isAncestorOf(a));
    EXPECT_FALSE(a->isAncestorOf(a));
}

TEST_F(HierarchyTest, ParentThatWouldCloseALoopIsRefused)
{
    GameObject* a = objects().create("A");
    GameObject* b = objects().create("B", a);
    GameObject* c = objects().create("C", b);
    const std::string before = hierarchyDump();

    // Each call would make a its own ancestor, by setParent in either mode or by addChild, so each
    // is refused and the dump must not change.
    a->setParent(a);
    a->setParent(b);
    a->setParent(c, true);
    a->setParent(c, false);
    c->addChild(a);
    a->addChild(a);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(c->getParent(), b);
    EXPECT_EQ(roots(), (std::vector<GameObject*>{a}));
    EXPECT_EQ(hierarchyDump(), before);

    // Deferred destruction walks the hierarchy too: it must end.
    objects().destroy(a);
    // Destroying a and running the update removes b and c too, leaving no objects.
    Orva::GameObjectManager::update();
    EXPECT_EQ(objects().getObjectCount(), 0u);
}

TEST_F(HierarchyTest, NewParentTakesTheFormerWorldPlacementAsLocal)
{
    GameObject* parent = placed("Parent", {5.0f, 0.0f, 0.0f}, HalfPi);
    GameObject* child = placed("Child", {1.0f, 2.0f, 0.0f});
    GameObject* grandchild = placed("Grandchild", {0.0f, 1.0f, 0.0f});
    grandchild->setParent(child);

    // child was a root, so its world (1, 2) stays as its local under the parent.
    child->setParent(parent);
    EXPECT_TRUE(localAt(child, 1.0f, 2.0f));
    // Rotated a quarter turn about the parent at (5, 0): (1, 2) lands on (3, 1).
    EXPECT_TRUE(worldAt(child, 3.0f, 1.0f));
    // The grandchild's local (0, 1) turns with child to (-1, 0); adding child's world (3, 1) gives
    // (2, 1), with no step needed.
    EXPECT_TRUE(worldAt(grandchild, 2.0f, 1.0f)) << "descendants follow at once";
}

TEST_F(HierarchyTest, KeepingTheWorldPlacementRebasesTheObject)
{
    GameObject* parent = placed("Parent", {5.0f, 0.0f, 0.0f}, HalfPi, {2.0f, 2.0f, 1.0f});
    GameObject* child = placed("Child", {1.0f, 2.0f, 0.0f}, 0.25f);

    // The local values are rewritten against the parent's translation, quarter turn and scale of
    // 2, so world translation, rotation 0.25 and scale 1 survive the next step.
    child->setParent(parent, true);
    EXPECT_TRUE(worldAt(child, 1.0f, 2.0f));
    stepTransforms();
    EXPECT_TRUE(worldAt(child, 1.0f, 2.0f));
    EXPECT_NEAR(child->getTransform()->getWorldRotationRad(), 0.25f, 1e-6f);
    EXPECT_NEAR(child->getTransform()->getWorldScale().x, 1.0f, 1e-6f);
}

TEST_F(HierarchyTest, NotKeepingTheWorldPlacementRecomputesItAtTheNextStep)
{
    GameObject* parent = placed("Parent", {5.0f, 0.0f, 0.0f});
    GameObject* child = placed("Child", {1.0f, 2.0f, 0.0f});
    child->setParent(parent, false);
    EXPECT_TRUE(worldAt(child, 1.0f, 2.0f)) << "not recomputed yet";
    stepTransforms();
    // Local (1, 2) plus the parent's (5, 0), with no rotation.
    EXPECT_TRUE(worldAt(child, 6.0f, 2.0f));
}

TEST_F(HierarchyTest, LeavingTheParentKeepsTheWorldPlacementAsLocal)
{
    GameObject* parent = placed("Parent", {5.0f, 0.0f, 0.0f}, HalfPi);
    GameObject* child = placed("Child", {1.0f, 0.0f, 0.0f});
    // Local (1, 0) turned a quarter turn is (0, 1); plus (5, 0) gives world (5, 1).
    child->setParent(parent);
    ASSERT_TRUE(worldAt(child, 5.0f, 1.0f));

    // unparent writes the world translation and rotation into local, so the next step leaves the
    // object where it was.
    child->unparent();
    EXPECT_TRUE(localAt(child, 5.0f, 1.0f));
    EXPECT_NEAR(child->getTransform()->getLocalRotationRad(), HalfPi, 1e-6f);
    stepTransforms();
    EXPECT_TRUE(worldAt(child, 5.0f, 1.0f));
    EXPECT_EQ(roots().back(), child);
}

TEST_F(HierarchyTest, HierarchyDumpText)
{
    GameObject* a = objects().create("A");
    a->addComponent<TransformComponent>();
    objects().create("B", a);
    // Each level of depth indents two more spaces; each component name is followed by a comma and
    // a space, and the list ends with " last!".
    EXPECT_EQ(hierarchyDump(), "=============================\n"
                               "Game Object Manager Hiearchy Dump\n"
                               "  === A Data Dump === \n"
                               "  Component list:TransformComponent,  last!\n"
                               "  -NO PARENT-\n"
                               "  A's Child list:\n"
                               "    === B Data Dump === \n"
                               "    Component list: last!\n"
                               "    Parent's name:A\n"
                               "    B's Child list:\n"
                               "\n"
                               "    End of B's Child list\n"
                               "    === B End Data Dump === \n"
                               "\n"
                               "\n"
                               "\n"
                               "  End of A's Child list\n"
                               "  === A End Data Dump === \n"
                               "\n"
                               "======== End of Report ======\n");
}

// The lists as plain vectors that search for what leaves them and swap the last entry in, fed
// the parents the engine has before each call. Orphans queued while the queue is processed
// have no children left: one queue processed to its end destroys what the engine's two do.
struct HierarchyModel
{
    using Entry = std::pair<GameObject*, unsigned>; // an object and its id
    std::vector<GameObject*> roots;
    // Destroyed or orphaned parents keep an empty entry here.
    std::map<GameObject*, std::vector<GameObject*>> children;
    // queued holds entries waiting for update().
    std::vector<Entry> live, queued; // live in order of creation

    void reparent(GameObject* object, GameObject* parent)
    {
        // A root given a null parent moves nowhere; any other call swap-removes the object from
        // its current list and appends it to the new one, so naming the current parent moves it to
        // that list's end.
        if (GameObject* const old = object->getParent(); old || parent) {
            Orva::swapRemove(old ? children[old] : roots, object);
            (parent ? children[parent] : roots).push_back(object);
        }
    }
    // Queues the object and, depth first, its whole subtree, emptying each child list on the way.
    void orphan(GameObject* object)
    {
        queued.emplace_back(object, object->objectID);
        for (GameObject* child : std::exchange(children[object], {})) {
            orphan(child);
        }
    }
    void destroy(GameObject* object)
    {
        // Reads the engine's parent, so it must run before the engine call changes it.
        Orva::swapRemove(object->getParent() ? children[object->getParent()] : roots, object);
        // Pointer and id must match together.
        live.erase(std::find(live.begin(), live.end(), Entry{object, object->objectID}));
        for (GameObject* child : std::exchange(children[object], {})) {
            orphan(child);
        }
    }
    void update()
    {
        // An index loop, since destroy() appends to queued while it runs; entries no longer live,
        // such as duplicates, are skipped.
        for (std::size_t i = 0; i < queued.size(); ++i) {
            if (const Entry entry = queued[i]; std::find(live.begin(), live.end(), entry) != live.end()) {
                destroy(entry.first);
            }
        }
        queued.clear();
    }
};

TEST_F(HierarchyTest, EveryListKeepsTheOrderThatSwappingTheLastEntryInGives)
{
    HierarchyModel model;
    // Fixed seed, so every run takes the same 4000 steps.
    std::mt19937 random(50);
    for (int step = 0; step < 4000; ++step) {
        // Creation is forced until three objects are live.
        const unsigned op = model.live.size() < 3 ? 0 : random() % 6;
        // to == count picks a null parent, making the object a root.
        const std::size_t count = model.live.size(), at = random() % (count + 1), to = random() % (count + 1);
        // The conditional keeps at % count from running when count may be 0.
        GameObject* object = op == 0 ? objects().create() : model.live[at % count].first;
        GameObject* other = to < count ? model.live[to].first : nullptr;
        if (op == 0) {
            // The new object starts as a root in both; op 0 also takes the reparent branch below.
            model.live.emplace_back(object, object->objectID);
            model.roots.push_back(object);
        }
        // Self-parenting and loops are skipped, as the engine refuses them and the model would
        // not.
        if (op <= 2 && other != object && !object->isAncestorOf(other)) {
            model.reparent(object, other);
            object->setParent(other);
        } else if (op == 3 && object->getParent()) {
            model.reparent(object, nullptr);
            object->unparent();
        } else if (op == 4) {
            // The model goes first because it reads the parents the engine has before the call.
            model.destroy(object);
            objects().destroy(object);
        } else if (op == 5) {
            model.queued.emplace_back(object, object->objectID);
            model.update();
            // The model has already processed its queue; the engine destroys at the manager
            // update.
            objects().destroyNextFrame(object);
            Orva::GameObjectManager::update();
        }
        // Roots and every tracked child list must match in full, order included.
        ASSERT_EQ(roots(), model.roots) << "step " << step;
        for (const auto& [parent, list] : model.children) {
            ASSERT_EQ(children(parent), list) << "step " << step;
        }
    }
}

} // namespace
