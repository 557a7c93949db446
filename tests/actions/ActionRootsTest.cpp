#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "actions/ActionComponent.h"
#include "core/PoolFixture.h"

// An action component's roots against a plain list erasing each finished root where it stands.
// Roots are added, destroyed and read at random, between steps and from inside them, and now
// and then a root destroys the component. The trace holds a root's id as it runs, minus it as
// it is deleted, and 0 before the ids of a read of the list.

namespace {

using namespace Orva::Actions;

struct Side
{
    std::vector<int> trace;
    std::mt19937 rng;
    int nextId = 1;
};

// A root's step, the same on both sides while they step alike; true when it finishes.
template <class S> bool runRoot(S& side, int id)
{
    side.trace.push_back(id);
    const unsigned roll = side.rng() % 1000;
    if (roll < 100) {
        side.addRoot();
    } else if (roll < 200) {
        side.destroyOne(static_cast<int>(side.rng() % 26) - 1);
    } else if (roll < 215) {
        side.destroyAll();
    } else if (roll < 260) {
        const std::vector<int> ids = side.roots();
        side.trace.push_back(0);
        side.trace.insert(side.trace.end(), ids.begin(), ids.end());
    } else if (roll < 262) {
        side.dropComponent();
    }
    return roll >= 850;
}

struct Model : Side
{
    struct Root
    {
        int id;
        bool done;
    };

    void addRoot() { list.push_back({nextId++, false}); }
    void deleteAt(std::size_t at)
    {
        trace.push_back(-list[at].id);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    }
    void destroyOne(int index)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
            return;
        }
        if (stepping || index == 0) {
            list[static_cast<std::size_t>(index)].done = true;
        } else {
            deleteAt(static_cast<std::size_t>(index));
        }
    }
    void destroyAll()
    {
        if (stepping) {
            finishAll();
            return;
        }
        while (list.size() > 1) {
            deleteAt(list.size() - 1);
        }
        destroyOne(0);
    }
    void finishAll()
    {
        for (Root& root : list) {
            root.done = true;
        }
    }
    std::vector<int> roots() const
    {
        std::vector<int> ids;
        for (const Root& root : list) {
            ids.push_back(root.id);
        }
        return ids;
    }
    void dropComponent() { dropped = true; }
    void step()
    {
        stepping = true;
        std::size_t at = 0;
        for (std::size_t count = list.size(); count > 0 && !dropped; --count) {
            if (list[at].done || runRoot(*this, list[at].id)) {
                if (!dropped) {
                    deleteAt(at);
                }
            } else {
                ++at;
            }
        }
        for (; dropped && !list.empty(); list.erase(list.begin())) {
            trace.push_back(-list.front().id);
        }
        stepping = dropped = false;
    }

    std::vector<Root> list;
    bool stepping = false;
    bool dropped = false;
};

struct Engine;

struct Probe final : ActionBase
{
    Probe(Engine& engine, int id) : engine(engine), id(id) {}
    ~Probe() override;
    bool update(float) override { return runRoot(engine, id); }
    ActionBase* clone() const override { return nullptr; }
    ActionBase* reversedCopy() const override { return nullptr; }

    Engine& engine;
    int id;
};

struct Engine : Side
{
    ~Engine() { delete component; }

    void addRoot() { component->addRootAction(new Probe(*this, nextId++)); }
    void destroyOne(int index) { component->destroyOneAction(index); }
    void destroyAll() { component->destroyAllActions(); }
    void finishAll() { component->finishAllActions(); }
    std::vector<int> roots() const
    {
        std::vector<int> ids;
        for (const ActionBase* root : component->getActions()) {
            ids.push_back(static_cast<const Probe*>(root)->id);
        }
        return ids;
    }
    void dropComponent()
    {
        delete component;
        component = nullptr;
    }
    void step()
    {
        component->update(0.016f);
        if (!component) {
            component = new ActionComponent();
        }
    }

    ActionComponent* component = new ActionComponent();
};

Probe::~Probe()
{
    engine.trace.push_back(-id);
}

using ActionRootsTest = PooledTest;

TEST_F(ActionRootsTest, RandomRootsRunAndGoAsInAPlainList)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        Model model;
        Engine engine;
        model.rng.seed(seed);
        engine.rng.seed(seed);
        std::mt19937 ops(seed);
        for (int op = 0; op < 3000; ++op) {
            const unsigned roll = ops() % 100;
            const int index = static_cast<int>(ops() % 26) - 1;
            const auto apply = [&](auto& side) {
                if (roll < 40) {
                    side.step();
                } else if (roll < 75) {
                    side.addRoot();
                } else if (roll < 90) {
                    side.destroyOne(index);
                } else if (roll < 95) {
                    side.destroyAll();
                } else {
                    side.finishAll();
                }
            };
            apply(model);
            apply(engine);
            ASSERT_EQ(engine.trace, model.trace) << "seed " << seed << ", operation " << op;
            ASSERT_EQ(engine.roots(), model.roots()) << "seed " << seed << ", operation " << op;
            model.trace.clear();
            engine.trace.clear();
        }
    }
}

} // namespace
