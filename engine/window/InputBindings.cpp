#include <functional>

#include "core/ScriptEvents.h"
#include "core/SwapRemove.h"
#include "window/InputKeys.h"
#include "window/InputManager.h"
#include "world/LuaScriptComponent.h"

// Bindings from key codes to actions, and the registration and removal of listeners. Every
// registration and removal waits for the next update.

namespace Orva {

namespace {

constexpr int PadCount = 4;
constexpr ButtonState StatelessOrder[] = {ButtonDown, ButtonUp, ButtonReleased, ButtonTapped};

unsigned char padButtonKey(int pad, XInputButtons button) noexcept
{
    return static_cast<unsigned char>(InputKeys::ORVA_CONTROLLER1_DPAD_UP + 16 * pad + button);
}

bool isKeyState(ButtonState state) noexcept
{
    return state >= ButtonUp && state <= ButtonReleased;
}

std::uint32_t hashOf(const std::string& actionName)
{
    return EventNameDetails::EventToHash(actionName);
}

} // namespace

void InputManager::KeyActions::tie(std::uint32_t action)
{
    if (places_.try_emplace(action, static_cast<std::uint32_t>(actions_.size())).second) {
        actions_.push_back(action);
    }
}

void InputManager::KeyActions::unTie(std::uint32_t action)
{
    const auto place = places_.find(action);
    if (place == places_.end()) {
        return;
    }
    const std::uint32_t position = place->second;
    places_.erase(place);
    swapRemoveAt(actions_, actions_.begin() + position);
    if (position < actions_.size()) {
        places_[actions_[position]] = position;
    }
}

void InputManager::tieKeyToAction(unsigned char key, std::uint32_t action)
{
    keyPairings_[key].tie(action);
}

void InputManager::tieKeyToAction(unsigned char key, const std::string& actionName)
{
    tieKeyToAction(key, hashOf(actionName));
}

void InputManager::tieControllerButtonToAction(int pad, XInputButtons button, std::uint32_t action)
{
    tieKeyToAction(padButtonKey(pad, button), action);
}

void InputManager::tieControllerButtonToAction(int pad, XInputButtons button, const std::string& actionName)
{
    tieKeyToAction(padButtonKey(pad, button), hashOf(actionName));
}

void InputManager::unTieActionFromKey(unsigned char key, std::uint32_t action)
{
    keyPairings_[key].unTie(action);
}

void InputManager::unTieActionFromKey(unsigned char key, const std::string& actionName)
{
    unTieActionFromKey(key, hashOf(actionName));
}

void InputManager::unTieActionFromControllerButton(int pad, XInputButtons button, std::uint32_t action)
{
    unTieActionFromKey(padButtonKey(pad, button), action);
}

void InputManager::unTieActionFromControllerButton(int pad, XInputButtons button,
                                                   const std::string& actionName)
{
    unTieActionFromKey(padButtonKey(pad, button), hashOf(actionName));
}

void InputManager::clearAllKeyPairings()
{
    keyPairings_.clear();
}

void InputManager::listenToInput(std::uint32_t action, ButtonState state, FunctionHolder&& callback)
{
    if (!callback) {
        return;
    }
    callback->addEventCallback(action, this);
    actionListeners_.add(action, ActionListenerData{std::move(callback), state});
}

void InputManager::listenToInput(const std::string& actionName, ButtonState state, FunctionHolder&& callback)
{
    listenToInput(hashOf(actionName), state, std::move(callback));
}

void InputManager::listenToInput(std::uint32_t action, FunctionHolder&& callback)
{
    if (!callback) {
        return;
    }
    for (const ButtonState state : StatelessOrder) {
        FunctionHolder clone = callback.clone();
        clone->addEventCallback(action, this);
        actionListeners_.add(action, ActionListenerData{std::move(clone), state});
    }
}

void InputManager::listenToInput(const std::string& actionName, FunctionHolder&& callback)
{
    listenToInput(hashOf(actionName), std::move(callback));
}

void InputManager::listenToControllerConnection(int pad, FunctionHolder&& callback)
{
    static const std::uint32_t* const enterCodes[] = {
        &CONTROLLER_ONE_ENTER_EVENT_CODE, &CONTROLLER_TWO_ENTER_EVENT_CODE,
        &CONTROLLER_THREE_ENTER_EVENT_CODE, &CONTROLLER_FOUR_ENTER_EVENT_CODE};
    static const std::uint32_t* const dropCodes[] = {
        &CONTROLLER_ONE_DROP_EVENT_CODE, &CONTROLLER_TWO_DROP_EVENT_CODE, &CONTROLLER_THREE_DROP_EVENT_CODE,
        &CONTROLLER_FOUR_DROP_EVENT_CODE};
    if (pad < 0 || pad >= PadCount || !callback) {
        return;
    }
    const auto index = static_cast<std::size_t>(pad);
    listenToInput(*enterCodes[index], ButtonTapped, callback.clone());
    listenToInput(*dropCodes[index], ButtonTapped, callback.clone());
}

void InputManager::listenToControllerConnection(FunctionHolder&& callback)
{
    for (int pad = 0; pad < PadCount; ++pad) {
        listenToControllerConnection(pad, callback.clone());
    }
}

void InputManager::stopListeningToInput(std::uint32_t action, EventCallbackObject& owner, ButtonState state)
{
    if (!hasUnclaimedListener(action, &owner, state) || !owner.removeSubscription(action, this)) {
        return;
    }
    actionListeners_.remove(action, &owner, StateFilter{state},
                            state == NONE ? ActionListeners::Take::All : ActionListeners::Take::First);
    claim(action, &owner, state);
}

// A listener the request could remove: live or pending, alive, of the owner, in the state
// (any state for NONE), and not already taken by a removal the owner asked for. A removal in
// state NONE takes every one; any other takes one in its state, so a request in state NONE
// finds those of every state taken.
bool InputManager::hasUnclaimedListener(std::uint32_t action, const EventCallbackObject* owner,
                                        ButtonState state) const
{
    std::uint32_t claimed = 0;
    if (const auto claims = claims_.find(OwnedAction{action, owner, NONE}); claims != claims_.end()) {
        if (claims->second.all) {
            return false;
        }
        if (state == NONE) {
            claimed = claims->second.inAnyState;
        } else if (isKeyState(state)) {
            claimed = claims->second.inState[static_cast<std::size_t>(state)];
        } else if (const auto odd = oddStateClaims_.find(OwnedAction{action, owner, state});
                   odd != oddStateClaims_.end()) {
            claimed = odd->second;
        }
    }
    return actionListeners_.countOwned(action, owner, StateFilter{state}, claimed + std::size_t{1}) > claimed;
}

void InputManager::claim(std::uint32_t action, const EventCallbackObject* owner, ButtonState state)
{
    Claims& claims = claims_[OwnedAction{action, owner, NONE}];
    if (state == NONE) {
        claims.all = true;
        return;
    }
    ++claims.inAnyState;
    if (isKeyState(state)) {
        ++claims.inState[static_cast<std::size_t>(state)];
    } else {
        ++oddStateClaims_[OwnedAction{action, owner, state}];
    }
}

// A burst of removals leaves many buckets, which a clear would walk at every update.
void InputManager::forgetClaims() noexcept
{
    decltype(claims_)().swap(claims_);
    decltype(oddStateClaims_)().swap(oddStateClaims_);
}

std::size_t InputManager::OwnedActionHash::operator()(const OwnedAction& key) const noexcept
{
    return std::hash<const EventCallbackObject*>()(key.owner) ^
           ((std::size_t{key.action} << 3U ^ static_cast<std::size_t>(key.state)) * 0x9E3779B97F4A7C15ULL);
}

// The owner's listeners of the code are never called again; an action may carry the mouse or
// stick code's name, so its listeners go with their owner too.
void InputManager::stopListening(EventCallbackObject* owner, std::uint32_t code)
{
    actionListeners_.markDead(code, owner);
    actionListeners_.remove(code, owner, StateFilter{}, ActionListeners::Take::AllDead);
    if (code == MOUSE_MOVEMENT_EVENT_CODE) {
        mouseListeners_.markDead(code, owner);
        mouseListeners_.remove(code, owner);
    } else if (code == CONTROLLER_STICK_DELTA_EVENT_CODE) {
        stickListeners_.markDead(code, owner);
        stickListeners_.remove(code, owner);
    }
}

// An owner that stopped a listener explicitly may be destroyed before the removal runs; in
// the middle of an update nothing of it may be called any more, pending listeners included
// (the mouse and stick steps take theirs in later in the same update).
void InputManager::ownerDestroyed(const EventCallbackObject* owner)
{
    if (updating_) {
        actionListeners_.ownerDestroyed(owner);
        mouseListeners_.ownerDestroyed(owner);
        stickListeners_.ownerDestroyed(owner);
    }
}

// A script's nil component is refused under the script function's name.
void InputManager::listenToInputFromScript(LuaScriptComponent* script, const std::string& actionName,
                                           ButtonState state, const std::string& functionName)
{
    requireScriptComponent(script, "listenToInput");
    listenToInputCodeFromScript(script, hashOf(actionName), state, functionName);
}

void InputManager::listenToInputCodeFromScript(LuaScriptComponent* script, std::uint32_t action,
                                               ButtonState state, const std::string& functionName)
{
    listenToInput(action, state,
                  FunctionHolder(&requireScriptComponent(script, "listenToInputCode"), functionName.c_str()));
}

void InputManager::stopListeningFromScript(LuaScriptComponent* script, const std::string& actionName,
                                           ButtonState state)
{
    stopListeningToInput(hashOf(actionName), &requireScriptComponent(script, "stopListening"), state);
}

void InputManager::listenToMouseMovement(FunctionHolder&& callback)
{
    if (!callback) {
        return;
    }
    callback->addEventCallback(MOUSE_MOVEMENT_EVENT_CODE, this);
    mouseListeners_.add(MOUSE_MOVEMENT_EVENT_CODE, std::move(callback));
}

void InputManager::listenToControllerStickDelta(int pad, ControllerStickSide side, FunctionHolder&& callback)
{
    if (padAt(pad) == nullptr || !callback) {
        return;
    }
    callback->addEventCallback(CONTROLLER_STICK_DELTA_EVENT_CODE, this);
    stickListeners_.add(CONTROLLER_STICK_DELTA_EVENT_CODE,
                        ControllerListenerData{std::move(callback), pad, side});
}

} // namespace Orva
