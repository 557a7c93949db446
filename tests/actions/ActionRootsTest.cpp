/*
 * Checks an ActionComponent's roots against a reference model by driving both with identical
 * mt19937 sequences and comparing, after every call, their traces and their lists of root ids.
 * Side::call turns one roll in [0, 1000) into an operation (add, destroy by index, finish all,
 * read the list, or drop the component while stepping) and answers whether the running root
 * finishes. Model keeps ids in a vector with done flags, while Engine wraps each id in a Probe
 * action whose update and destructor write the trace. Every third call steps both sides, and the
 * other calls act from outside a step.
 */
#include <random>
#include <utility>
#include <vector>

#include "actions/ActionComponent.h"
#include "core/PoolFixture.h"

// An action component's roots against a plain list erasing each finished root where it stands,
// both driven by the same random calls between steps and from inside the roots' steps. Traced:
// a root's id as it runs, ~id as it is deleted, and -1000000 before the ids of a read of the list.

namespace {

using namespace Orva::Actions;

struct Side
{
    std::vector<int> trace;
    // Both sides are seeded alike, so they stay in step only while they consume the same draws.
    std::mt19937 rng;
    int nextId = 0;

    // One random call; a root's may destroy the component. True: the root finishes.
    template <class S> static bool call(S& side, bool inStep)
    {
        const unsigned roll = side.rng() % 1000;
        if (roll < 100) {
            side.addRoot(side.nextId++);
        } else if (roll < 200) {
            // A second draw picks an index from -1 to 24, so some calls name no root at all.
            side.destroyOne(static_cast<int>(side.rng() % 26) - 1);
        } else if (roll < 220) {
            side.finishAll();
        } else if (roll < 280) {
            const std::vector<int> ids = side.roots();
            side.trace.push_back(-1000000);
            side.trace.insert(side.trace.end(), ids.begin(), ids.end());
        } else if (roll < 282 && inStep) {
            side.dropComponent();
        }
        // The finish answer comes from the same roll, so a step that added a root (roll under 100)
        // never finishes its own root.
        return roll >= 900;
    }
    template <class S> static bool run(S& side, int id)
    {
        side.trace.push_back(id);
        return call(side, true);
    }
};

// Today's rules: roots marked during a step, deleted from a plain list.
struct Model : Side
{
    std::vector<int> list;
    // Indexed by id, not position: ids come from nextId in order and are never reused.
    std::vector<bool> done;
    bool stepping = false;
    bool dropped = false;

    void addRoot(int id)
    {
        list.push_back(id);
        done.push_back(false);
    }
    const std::vector<int>& roots() const { return list; }
    void dropComponent() { dropped = true; }
    void deleteAt(std::size_t at)
    {
        trace.push_back(~list[at]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    }
    void finishAll()
    {
        for (int id : list) {
            // Marks every root done; they are deleted at the next step, not now.
            done[static_cast<std::size_t>(id)] = true;
        }
    }
    void destroyOne(int index)
    {
        const auto at = static_cast<std::size_t>(index);
        if (index < 0 || at >= list.size()) {
            return;
        }
        // During a step, or for the first root, destroying only marks the root; otherwise it is
        // deleted at once.
        if (stepping || at == 0) {
            done[static_cast<std::size_t>(list[at])] = true;
        } else {
            deleteAt(at);
        }
    }
    void step()
    {
        stepping = true;
        std::size_t at = 0;
        // Visits as many roots as were present at the start, so roots added during the step wait
        // for the next one; a deletion leaves at on the next root.
        for (std::size_t count = list.size(); count > 0 && !dropped; --count) {
            const int id = list[at];
            // A done root is deleted without running; once the component is dropped, nothing more
            // is deleted in place.
            if ((done[static_cast<std::size_t>(id)] || run(*this, id)) && !dropped) {
                deleteAt(at);
            } else if (!dropped) {
                ++at;
            }
        }
        // After a drop, every remaining root is deleted front to back, as the model of the
        // component's destruction.
        while (dropped && !list.empty()) {
            deleteAt(0);
        }
        stepping = dropped = false;
    }
};

struct Engine : Side
{
    struct Probe final : ActionBase
    {
        Probe(Engine& engine, int id) : engine(engine), id(id) {}
        ~Probe() override { engine.trace.push_back(~id); }
        bool update(float) override { return run(engine, id); }
        ActionBase* clone() const override { return nullptr; }
        ActionBase* reversedCopy() const override { return nullptr; }

        Engine& engine;
        int id;
    };

    ActionComponent* component = new ActionComponent();

    ~Engine() { delete component; }
    void addRoot(int id) { component->addRootAction(new Probe(*this, id)); }
    void destroyOne(int index) { component->destroyOneAction(index); }
    void finishAll() { component->finishAllActions(); }
    // Nulling the pointer lets step notice the drop and make a fresh component.
    void dropComponent() { delete std::exchange(component, nullptr); }
    std::vector<int> roots() const
    {
        std::vector<int> ids;
        for (const ActionBase* root : component->getActions()) {
            ids.push_back(static_cast<const Probe*>(root)->id);
        }
        return ids;
    }
    void step()
    {
        component->update(0.016f);
        if (!component) {
            component = new ActionComponent();
        }
    }
};

using ActionRootsTest = PooledTest;

TEST_F(ActionRootsTest, RandomCallsReachTheRootsAPlainListWould)
{
    // Twenty seeds of ten thousand calls each.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        Model model;
        Engine engine;
        model.rng.seed(seed);
        engine.rng.seed(seed);
        for (int call = 0; call < 10000; ++call) {
            if (call % 3 == 0) {
                model.step();
                engine.step();
            } else {
                Side::call(model, false);
                Side::call(engine, false);
            }
            // Compares only what this call produced, since both traces are cleared below.
            ASSERT_EQ(engine.trace, model.trace) << "seed " << seed << ", call " << call;
            ASSERT_EQ(engine.roots(), model.roots()) << "seed " << seed << ", call " << call;
            model.trace.clear();
            engine.trace.clear();
        }
    }
}

} // namespace
