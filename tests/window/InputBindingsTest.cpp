/*
 * Tests how the input manager ties keys and pad buttons to actions, registers listeners per action
 * and button state, and removes them through explicit stops or the owner's destruction, including
 * changes made from inside a running listener. Each test sets bindings, registers through an
 * owner's holder, runs frames and checks what the owner recorded or how many subscription records
 * it keeps. boundActions reads bindings back through the dispatch itself. The last test runs
 * thousands of random steps against plain maps and lists that spell out the expected call order
 * and record bookkeeping, checking both after every step.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "InputFixture.h"
#include "core/Random.h"
#include "core/SwapRemove.h"

// Bindings, registration and removal, and listeners that change all of it while being called.

namespace {

using namespace Orva;
using Actions = InputManager::ActionList;

class InputBindings : public InputTest
{
protected:
    // Calls below pass either a name or this hash, and both forms reach the same action.
    static std::uint32_t code(const char* name) { return EventNameDetails::EventToHash(name); }

    // The actions bound to a key, read back through the dispatch: each bound action reports
    // itself once from a listener in every state.
    std::vector<std::uint32_t> boundActions(unsigned char key, std::initializer_list<const char*> candidates)
    {
        // A fresh owner per call, so its listeners last only for this call and do not add to later
        // readings.
        InputOwner probe;
        for (const char* name : candidates)
            input().listenToInput(name, probe.holder());
        frames();
        std::vector<std::uint32_t> seen;
        for (const ControllerEvent& event : probe.actions) {
            // Only events for the asked key count; other keys bound to the same candidates also
            // report.
            if (event.key == key)
                seen.push_back(event.action);
        }
        return seen;
    }
};

TEST_F(InputBindings, TyingIsOncePerActionAndUntyingSwapsInTheLast)
{
    input().tieKeyToAction(InputKeys::ORVA_A, "X");
    // Tying again by hash finds X already bound, so the key holds it once.
    input().tieKeyToAction(InputKeys::ORVA_A, code("X"));
    EXPECT_EQ(boundActions(InputKeys::ORVA_A, {"X"}), (std::vector<std::uint32_t>{code("X")}));
    input().unTieActionFromKey(InputKeys::ORVA_A, "X");
    EXPECT_TRUE(boundActions(InputKeys::ORVA_A, {"X"}).empty());

    input().tieKeyToAction(InputKeys::ORVA_B, "X");
    input().tieKeyToAction(InputKeys::ORVA_B, "Y");
    input().tieKeyToAction(InputKeys::ORVA_B, "Z");
    // Removing X moves the last entry, Z, into its slot, so the dispatch reaches Z before Y.
    input().unTieActionFromKey(InputKeys::ORVA_B, code("X"));
    input().unTieActionFromKey(InputKeys::ORVA_C, code("X")); // nothing bound: nothing happens
    EXPECT_EQ(boundActions(InputKeys::ORVA_B, {"X", "Y", "Z"}),
              (std::vector<std::uint32_t>{code("Z"), code("Y")}));
}

TEST_F(InputBindings, PadButtonsTieByTheirKeyCode)
{
    input().tieControllerButtonToAction(1, XINPUT_A, "Jump");
    input().tieControllerButtonToAction(0, XINPUT_Y, code("Menu"));
    input().tieControllerButtonToAction(15, XINPUT_Y, "Wrapped"); // (150 + 240 + 15) mod 256 = 149
    // Ties made on pad buttons by name or by hash are read back on plain key codes, and untying by
    // either form clears them.
    EXPECT_EQ(boundActions(178, {"Jump"}), (std::vector<std::uint32_t>{code("Jump")}));
    EXPECT_EQ(boundActions(165, {"Menu"}), (std::vector<std::uint32_t>{code("Menu")}));
    EXPECT_EQ(boundActions(149, {"Wrapped"}), (std::vector<std::uint32_t>{code("Wrapped")}));
    input().unTieActionFromControllerButton(1, XINPUT_A, "Jump");
    input().unTieActionFromControllerButton(0, XINPUT_Y, code("Menu"));
    EXPECT_TRUE(boundActions(178, {"Jump"}).empty());
    EXPECT_TRUE(boundActions(165, {"Menu"}).empty());
}

TEST_F(InputBindings, ClearingAlsoDropsThePadConnectionPairings)
{
    InputOwner owner;
    input().listenToControllerConnection(0, owner.holder());
    // Clearing comes after the connection listener is set, so the pad connecting later is still
    // detected but reports to nobody.
    input().clearAllKeyPairings();
    pads.pads[0].connected = true;
    frames(96);
    EXPECT_TRUE(input().isControllerConnected(0));
    EXPECT_TRUE(owner.actions.empty());
}

TEST_F(InputBindings, AStatelessListenerSeesEveryStateOnceAFrame)
{
    InputOwner owner;
    input().tieKeyToAction(InputKeys::ORVA_A, "Act");
    Orva::FunctionHolder holder = owner.holder();
    input().listenToInput("Act", std::move(holder));
    EXPECT_TRUE(holder) << "the caller's holder keeps its callable";
    // A stateless registration leaves four records, one per button state.
    EXPECT_EQ(owner.callbacks.subscriptions().size(), 4u);
    frames();
    press(InputKeys::ORVA_A);
    frames(2);
    release(InputKeys::ORVA_A);
    frames();
    // First frame: the key is up; after the press the first of two frames reports Tapped and the
    // second Down; the frame after the release reports Released.
    EXPECT_EQ(owner.states(), (States{ButtonUp, ButtonTapped, ButtonDown, ButtonReleased}));
}

TEST_F(InputBindings, ListenersWaitForTheNextUpdateAndNoneOrOddStatesNeverMatch)
{
    InputOwner late;
    InputOwner odd;
    InputOwner early;
    input().tieKeyToAction(InputKeys::ORVA_A, "Act");
    // Runs every time early is called, so each frame registers another late listener; by the
    // second frame only the one from the first frame has had an update to join, giving one action.
    early.onEvent = [&](BaseEvent*) { input().listenToInput("Act", ButtonUp, late.holder()); };
    input().listenToInput("Act", ButtonUp, early.holder());
    // Both NONE and a value outside the states are accepted as filters but never equal a key's
    // state.
    input().listenToInput("Act", NONE, odd.holder());
    input().listenToInput("Act", static_cast<ButtonState>(9), odd.holder());
    frames();
    EXPECT_EQ(early.actions.size(), 1u);
    EXPECT_TRUE(late.actions.empty()) << "added during the dispatch";
    frames();
    EXPECT_EQ(late.actions.size(), 1u);
    EXPECT_TRUE(odd.actions.empty());
}

TEST_F(InputBindings, EmptyHoldersAreIgnored)
{
    InputOwner owner;
    Orva::FunctionHolder holder = owner.holder();
    // Moving out leaves holder empty, and every registration below receives that empty holder.
    Orva::FunctionHolder taken = std::move(holder);
    input().listenToInput("Act", ButtonUp, std::move(holder));
    input().listenToInput("Act", std::move(holder));
    input().listenToControllerConnection(std::move(holder));
    input().listenToMouseMovement(std::move(holder));
    input().listenToControllerStickDelta(0, InputManager::LeftStick, std::move(holder));
    input().tieKeyToAction(InputKeys::ORVA_A, "Act");
    // A mouse move and a bound key in this frame would reach any listener that had been
    // registered.
    Orva::WindowMouseX = 5;
    frames();
    EXPECT_TRUE(owner.callbacks.subscriptions().empty());
}

TEST_F(InputBindings, StoppingWithAStateRemovesTheFirstSuchListenerAtTheNextUpdate)
{
    InputOwner owner;
    input().tieKeyToAction(InputKeys::ORVA_A, "Act");
    input().listenToInput("Act", ButtonUp, owner.holder());
    input().listenToInput("Act", ButtonUp, owner.holder());
    frames();
    EXPECT_EQ(owner.actions.size(), 2u);
    // Drops one record now; the listener goes at the start of the next update, before that frame's
    // dispatch, hence one more action rather than two.
    input().stopListeningToInput(code("Act"), &owner, ButtonUp);
    EXPECT_EQ(owner.callbacks.subscriptions().size(), 1u);
    frames();
    EXPECT_EQ(owner.actions.size(), 3u);
    // Without a state the stop takes every remaining listener for the action.
    input().stopListeningToInput(code("Act"), &owner);
    frames();
    EXPECT_EQ(owner.actions.size(), 3u);
    EXPECT_TRUE(owner.callbacks.subscriptions().empty());
}

TEST_F(InputBindings, AStopMatchingNoListenerKeepsTheRecordThatRemovesItLater)
{
    auto owner = std::make_unique<InputOwner>();
    input().tieKeyToAction(InputKeys::ORVA_A, "Act");
    input().listenToInput("Act", ButtonUp, owner->holder());
    // A stop with nothing to take leaves the record in place, so the owner's destruction can still
    // remove the Up listener.
    input().stopListeningToInput(code("Act"), owner.get(), ButtonDown); // no Down listener
    input().stopListeningToInput(code("Never"), owner.get());           // never listened
    EXPECT_EQ(owner->callbacks.subscriptions().size(), 1u);
    frames();
    EXPECT_EQ(owner->actions.size(), 1u);

    // Two stops for one listener: only the first is queued.
    input().stopListeningToInput(code("Act"), owner.get(), ButtonUp);
    input().listenToInput("Act", ButtonUp, owner->holder());
    // The first stop already claims the old listener, so this one takes the new, pending listener
    // and drops its record; the next finds nothing left and does nothing.
    input().stopListeningToInput(code("Act"), owner.get(), ButtonUp);
    input().stopListeningToInput(code("Act"), owner.get(), ButtonUp);
    EXPECT_TRUE(owner->callbacks.subscriptions().empty());
    frames();
    // Both listeners went before the frame, so the count stays at one.
    EXPECT_EQ(owner->actions.size(), 1u);

    input().listenToInput("Act", ButtonDown, owner->holder());
    input().stopListeningToInput(code("Act"), owner.get(), ButtonUp);
    EXPECT_EQ(owner->callbacks.subscriptions().size(), 1u) << "no Up listener is left to stop";
    owner.reset(); // its record removes the Down listener
    press(InputKeys::ORVA_A);
    // The second frame puts the key in Down, so a surviving Down listener would be called on the
    // freed owner.
    frames(2);
}

TEST_F(InputBindings, RegisteringAndStoppingBeforeAnUpdateCallsNothing)
{
    InputOwner owner;
    input().tieKeyToAction(InputKeys::ORVA_A, "Act");
    input().listenToInput("Act", owner.holder());
    // The stop lands before the frame that would have made the four listeners live, so none is
    // ever called.
    input().stopListeningToInput(code("Act"), &owner);
    frames();
    EXPECT_TRUE(owner.actions.empty());
    EXPECT_EQ(owner.callbacks.subscriptions().size(), 3u) << "one of four records is dropped";
}

TEST_F(InputBindings, ADestroyedOwnersListenersGoBeforeAnybodyIsCalled)
{
    auto owner = std::make_unique<InputOwner>();
    input().tieKeyToAction(InputKeys::ORVA_A, "Act");
    input().listenToInput("Act", owner->holder());
    // One listener of each kind, so the destruction must clear input, mouse and stick listeners
    // alike.
    input().listenToMouseMovement(owner->holder());
    input().listenToControllerStickDelta(0, InputManager::RightStick, owner->holder());
    frames();
    owner.reset();
    Orva::WindowMouseX = 9;
    pads.pads[0].connected = true;
    pads.pads[0].gamepad.sThumbRX = 32767;
    frames(100); // anything reaching the freed owner fails under the address sanitizer
}

TEST_F(InputBindings, AListenerThatDestroysAnotherOwnerAndClearsTheBindingsIsSafe)
{
    auto a = std::make_unique<InputOwner>();
    InputOwner b;
    input().tieKeyToAction(InputKeys::ORVA_A, "X");
    input().tieKeyToAction(InputKeys::ORVA_B, "X");
    // b registers before a, so within one key's dispatch b is called first.
    input().listenToInput("X", ButtonTapped, b.holder());
    input().listenToInput("X", ButtonTapped, a->holder());
    // On key A's dispatch b destroys a, whose listener must then be skipped, and clears every
    // binding, so key B has nothing left to dispatch.
    b.onEvent = [&](BaseEvent*) {
        a.reset();
        input().clearAllKeyPairings();
    };
    press(InputKeys::ORVA_A);
    press(InputKeys::ORVA_B);
    frames();
    EXPECT_EQ(b.actions.size(), 1u) << "the second key's binding was cleared by the first call";
    EXPECT_EQ(a, nullptr);
}

TEST_F(InputBindings, BindingChangesDuringTheDispatchApplyFromTheNextKeyOn)
{
    InputOwner owner;
    input().tieKeyToAction(InputKeys::ORVA_A, "First");
    input().tieKeyToAction(InputKeys::ORVA_A, "Second");
    input().tieKeyToAction(InputKeys::ORVA_C, "First");
    // Runs for both First and Second on key A; the second run repeats the first's changes, and
    // tying First to B again adds nothing since a key holds an action once.
    owner.onEvent = [&](BaseEvent* event) {
        if (static_cast<ControllerEvent*>(event)->key != InputKeys::ORVA_A)
            return;
        input().unTieActionFromKey(InputKeys::ORVA_A, "Second"); // this key's walk keeps its list
        input().unTieActionFromKey(InputKeys::ORVA_C, "First");
        input().tieKeyToAction(InputKeys::ORVA_B, "First"); // a key after this one: reached
    };
    input().listenToInput("First", ButtonUp, owner.holder());
    input().listenToInput("Second", ButtonUp, owner.holder());
    frames();
    std::vector<std::pair<int, std::uint32_t>> seen;
    for (const ControllerEvent& event : owner.actions)
        seen.emplace_back(event.key, event.action);
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::uint32_t>>{{InputKeys::ORVA_A, code("First")},
                                                                {InputKeys::ORVA_A, code("Second")},
                                                                {InputKeys::ORVA_B, code("First")}}))
        << "C lost its action before its turn";
}

TEST_F(InputBindings, AnOwnerDestroyedAfterAnExplicitStopIsNeverCalled)
{
    auto victim = std::make_unique<InputOwner>();
    InputOwner killer;
    input().tieKeyToAction(InputKeys::ORVA_A, "X");
    // killer registers before victim, so its callback runs before the victim's listener in the
    // same dispatch.
    input().listenToInput("X", ButtonUp, killer.holder());
    input().listenToInput("X", ButtonUp, victim->holder());
    frames();
    killer.onEvent = [&](BaseEvent*) {
        if (victim == nullptr)
            return;
        // After this stop the victim's record no longer names X, so its destruction asks for
        // nothing; it must not be called all the same.
        input().stopListeningToInput(code("X"), victim.get(), ButtonUp);
        victim.reset();
    };
    frames(2);
    // One call from the first frame plus one in each of the next two.
    EXPECT_EQ(killer.actions.size(), 3u);
}

TEST_F(InputBindings, ANewOwnerAtAGoneOwnersAddressKeepsItsListeners)
{
    // Raw storage lets a second owner be built at exactly the first one's address.
    alignas(InputOwner) unsigned char storage[sizeof(InputOwner)];
    input().tieKeyToAction(InputKeys::ORVA_A, "X");
    auto* first = new (storage) InputOwner();
    input().listenToInput("X", ButtonUp, first->holder());
    input().listenToMouseMovement(first->holder());
    frames();
    first->~InputOwner();
    // Both owners share one address, yet the first one's listeners must go while the second one's
    // stay.
    auto* second = new (storage) InputOwner();
    input().listenToInput("X", ButtonUp, second->holder());
    input().listenToMouseMovement(second->holder());
    Orva::WindowMouseX = 4;
    frames();
    EXPECT_EQ(second->actions.size(), 1u);
    EXPECT_EQ(second->mouse.size(), 1u);
    second->~InputOwner();
}

TEST_F(InputBindings, ActionsNamedLikeTheMouseAndStickCodesGoWithTheirOwner)
{
    auto owner = std::make_unique<InputOwner>();
    InputOwner witness;
    // Destroying owner must remove both its listeners on these actions and leave witness's
    // listener on the same action.
    input().tieKeyToAction(InputKeys::ORVA_A, "MouseMovement");
    input().tieKeyToAction(InputKeys::ORVA_A, "StickDelta");
    input().listenToInput("MouseMovement", ButtonUp, owner->holder());
    input().listenToInput("StickDelta", ButtonUp, owner->holder());
    input().listenToInput("StickDelta", ButtonUp, witness.holder());
    frames();
    EXPECT_EQ(owner->actions.size(), 2u);
    owner.reset();
    frames(2);
    // One call from the first frame plus two after the destruction.
    EXPECT_EQ(witness.actions.size(), 3u) << "the other owner's listener stays";
}

TEST_F(InputBindings, PadsOutsideTheFourRegisterNothing)
{
    InputOwner owner;
    // With pad indices 4 and -1 none of these registrations leaves a record.
    input().listenToControllerConnection(4, owner.holder());
    input().listenToControllerConnection(-1, owner.holder());
    input().listenToControllerStickDelta(4, InputManager::LeftStick, owner.holder());
    input().listenToControllerStickDelta(-1, InputManager::RightStick, owner.holder());
    EXPECT_TRUE(owner.callbacks.subscriptions().empty());
}

TEST_F(InputBindings, OwnersOutlivingTheManagerLeaveCleanly)
{
    InputOwner cleared;
    auto destroyed = std::make_unique<InputOwner>();
    for (InputOwner* owner : {&cleared, destroyed.get()}) {
        input().listenToInput("Act", owner->holder());
        input().listenToMouseMovement(owner->holder());
    }
    // Both owners still hold records naming this manager when it is destroyed.
    InputManager::destroyInstance();
    // Their records name the manager that is gone and skip it.
    cleared.callbacks.clearEvents();
    destroyed.reset();
    // cleared's records were emptied above, so after one new registration it holds exactly one.
    InputManager::linkInstance(new InputManager);
    input().listenToInput("Act", ButtonUp, cleared.holder());
    EXPECT_EQ(cleared.callbacks.subscriptions().size(), 1u);
}

} // namespace

// Random ties, unties, listens (in one state or all four), stops in every state and owners
// destroyed (a new one taking the same address), a frame now and then with random keys held:
// every frame calls the listeners in the order plain lists with today's searches call them,
// and every owner keeps the records they keep.
TEST_F(InputBindings, RandomBindingsAndListenersKeepThePlainListsOrder)
{
    // Few keys, actions and owners make listeners share actions and let ties, stops and
    // destructions overlap often.
    constexpr int Keys = 3, Actions = 3, Owners = 2;
    // An owner with two handlers, so the log tells apart listeners of one owner; each call logs
    // key, action, owner id, handler letter and state.
    struct Ear
    {
        EventCallbackObject callbacks;
        std::vector<std::string>* heard;
        int id;
        EventCallbackObject& getEventCallbackObject() { return callbacks; }
        void hearA(BaseEvent* event) { note(event, 'a'); }
        void hearB(BaseEvent* event) { note(event, 'b'); }
        void note(BaseEvent* event, char how)
        {
            const auto& action = static_cast<ControllerEvent&>(*event);
            heard->push_back(std::to_string(action.key) + ' ' + std::to_string(action.action) + ' ' +
                             std::to_string(id) + how + std::to_string(action.state));
        }
    };
    // dead marks a listener whose owner was destroyed while its removal still waits for the next
    // frame.
    struct Listening
    {
        int owner;
        char how;
        ButtonState state;
        bool dead = false;
    };
    // A queued stop, applied to the model in queue order at the next frame; state NONE matches any
    // state.
    struct Stop
    {
        std::uint32_t action;
        int owner;
        ButtonState state;
        char take; // 'f'irst, 'a'll, all 'd'ead
    };
    std::vector<std::string> heard, expected;
    // optional lets an owner be destroyed and rebuilt in the same storage, so the new owner has
    // the old address, as in the placement test.
    std::optional<Ear> ears[Owners];
    // Each key's actions in tie order; std::map walks keys in ascending order, which the expected
    // list relies on.
    std::map<unsigned char, std::vector<std::uint32_t>> bound;
    // live holds listeners that have had an update; pending holds those registered since, moved to
    // live at the next frame.
    std::map<std::uint32_t, std::vector<Listening>> live, pending;
    std::vector<Stop> stops;
    // Each owner's subscription codes in the order the manager must keep them, compared after
    // every step.
    std::vector<std::uint32_t> records[Owners];
    for (int owner = 0; owner < Owners; ++owner)
        ears[owner].emplace(Ear{{}, &heard, owner});
    // NONE as a filter matches every listener; any other value matches only its own state.
    const auto passes = [](ButtonState filter, const Listening& l) {
        return filter == NONE || l.state == filter;
    };
    Orva::srand(53);
    for (int step = 0; step < 12000; ++step) {
        const auto key = static_cast<unsigned char>(10 + Orva::rand() % Keys);
        const std::uint32_t action = code("R") + static_cast<std::uint32_t>(Orva::rand() % Actions);
        // change picks the operation out of 20: 0-2 tie, 3-4 untie, 5-8 listen, 9-15 stop, 16
        // destroy, 17-19 run a frame.
        const int owner = Orva::rand() % Owners, change = Orva::rand() % 20;
        const int drawn = Orva::rand() % 6; // 5: a state no key is ever in
        const auto state = static_cast<ButtonState>(drawn == 5 ? 9 : drawn);
        const char how = "ab"[Orva::rand() % 2];
        std::vector<std::uint32_t>& actions = bound[key];
        const auto tied = std::find(actions.begin(), actions.end(), action);
        if (change < 3) {
            input().tieKeyToAction(key, action);
            // Tying is once per action, so only an action not yet bound is appended.
            if (tied == actions.end())
                actions.push_back(action);
        } else if (change < 5) {
            input().unTieActionFromKey(key, action);
            // Untying swaps the last action into the removed slot, as the fixed untie test shows.
            if (tied != actions.end())
                Orva::swapRemoveAt(actions, tied);
        } else if (change < 9) {
            // The handler is random so repeated registrations by one owner stay distinguishable in
            // the log.
            FunctionHolder holder(&*ears[owner], how == 'a' ? &Ear::hearA : &Ear::hearB);
            const bool every = state == NONE;
            every ? input().listenToInput(action, std::move(holder))
                  : input().listenToInput(action, state, std::move(holder));
            const std::vector<ButtonState> states =
                every ? std::vector{ButtonDown, ButtonUp, ButtonReleased, ButtonTapped} : std::vector{state};
            for (const ButtonState each : states) {
                pending[action].push_back({owner, how, each});
                records[owner].push_back(action);
            }
        } else if (change < 16) {
            input().stopListeningToInput(action, &*ears[owner], state);
            // Counts this owner's living listeners for the action that pass the filter, then
            // subtracts what earlier queued stops will already take: an earlier stateless stop
            // takes all, any other one. Only if some listener is left does the stop drop the
            // owner's first record for the action and get queued, as in the test where a stop with
            // nothing to take keeps the record.
            int candidates = 0;
            for (const auto* list : {&live[action], &pending[action]})
                candidates +=
                    static_cast<int>(std::count_if(list->begin(), list->end(), [&](const Listening& l) {
                        return !l.dead && l.owner == owner && passes(state, l);
                    }));
            for (const Stop& stop : stops) {
                if (stop.action == action && stop.owner == owner && stop.take != 'd' &&
                    (stop.state == NONE || state == NONE || stop.state == state))
                    candidates = stop.state == NONE ? 0 : std::max(candidates - 1, 0);
            }
            const auto record = std::find(records[owner].begin(), records[owner].end(), action);
            if (candidates > 0 && record != records[owner].end()) {
                records[owner].erase(record);
                // A stateless stop takes every match ('a'); a stop with a state takes one ('f').
                stops.push_back({action, owner, state, state == NONE ? 'a' : 'f'});
            }
        } else if (change < 17) {
            // Marks every listener under the owner's recorded actions dead and queues one 'd' stop
            // per record; those stops take only dead listeners, so the new owner at the same
            // address keeps its own.
            ears[owner].reset();
            ears[owner].emplace(Ear{{}, &heard, owner});
            for (const std::uint32_t code : records[owner]) {
                for (auto* list : {&live[code], &pending[code]})
                    for (Listening& l : *list)
                        l.dead = l.dead || l.owner == owner;
                stops.push_back({code, owner, NONE, 'd'});
            }
            records[owner].clear();
        } else {
            // Random 0 or 1 states for the three keys, then one frame whose calls go into heard.
            for (int k = 0; k < Keys; ++k)
                Orva::WindowKeyStates[10 + k] = static_cast<unsigned char>(Orva::rand() % 2);
            heard.clear();
            frames();
            // Listeners registered before a frame are live in it and queued stops apply before its
            // dispatch, as the fixed tests show, so the model does both first.
            for (auto& [code, entries] : pending)
                live[code].insert(live[code].end(), entries.begin(), entries.end());
            pending.clear();
            for (const Stop& stop : stops) {
                std::vector<Listening>& list = live[stop.action];
                const auto takes = [&](const Listening& l) {
                    return l.owner == stop.owner && passes(stop.state, l) && (stop.take != 'd' || l.dead);
                };
                if (stop.take != 'f') {
                    std::erase_if(list, takes);
                    continue;
                }
                // A first-only stop prefers a dead matching listener, else the first match, and
                // swap-removes it, which can reorder later entries.
                auto first = std::find_if(list.begin(), list.end(),
                                          [&](const Listening& l) { return l.dead && takes(l); });
                first = first != list.end() ? first : std::find_if(list.begin(), list.end(), takes);
                if (first != list.end())
                    Orva::swapRemoveAt(list, first);
            }
            stops.clear();
            expected.clear();
            // Expected order: keys ascending, each key's actions in tie order, each action's live
            // listeners in list order, only those whose state equals the key's state now.
            for (const auto& [k, tiedActions] : bound) {
                const ButtonState now = input().getButtonState(k);
                for (const std::uint32_t a : tiedActions)
                    for (const Listening& l : live[a])
                        if (!l.dead && l.state == now)
                            expected.push_back(std::to_string(k) + ' ' + std::to_string(a) + ' ' +
                                               std::to_string(l.owner) + l.how + std::to_string(now));
            }
            ASSERT_EQ(heard, expected) << "step " << step;
        }
        // After every step, including those without a frame, each owner's records must equal the
        // model's in content and order.
        for (int o = 0; o < Owners; ++o) {
            std::vector<std::uint32_t> kept;
            for (const auto& [code, sender] : ears[o]->callbacks.subscriptions())
                kept.push_back(code);
            ASSERT_EQ(kept, records[o]) << "step " << step << ", owner " << o;
        }
    }
}
