/*
 * Turns the window's key arrays and four XInput pads into a button state per key, then calls the
 * listeners of the actions bound to each key. Each step swaps two state buffers and fills the
 * current one from the window arrays or from a replay, with pad buttons laid over them. It then
 * runs the action, mouse-movement and stick listeners in that order. A key's state comes from
 * comparing its byte in the previous buffer with the one in the current buffer, so every read
 * between two updates sees the same state. Registrations and removals queued since the last update
 * are merged at the start of each listener step, and updating_ marks the span in which
 * ownerDestroyed must act at once.
 */
#include "window/InputManager.h"

#include <algorithm>
#include <cstring>

#include "window/InputKeys.h"

namespace Orva {

const std::uint32_t InputManager::CONTROLLER_ONE_ENTER_EVENT_CODE =
    EventNameDetails::EventToHash("ControllerOneEnter");
const std::uint32_t InputManager::CONTROLLER_TWO_ENTER_EVENT_CODE =
    EventNameDetails::EventToHash("ControllerTwoEnter");
const std::uint32_t InputManager::CONTROLLER_THREE_ENTER_EVENT_CODE =
    EventNameDetails::EventToHash("ControllerThreeEnter");
const std::uint32_t InputManager::CONTROLLER_FOUR_ENTER_EVENT_CODE =
    EventNameDetails::EventToHash("ControllerFourEnter");
const std::uint32_t InputManager::CONTROLLER_ONE_DROP_EVENT_CODE =
    EventNameDetails::EventToHash("ControllerOneDrop");
const std::uint32_t InputManager::CONTROLLER_TWO_DROP_EVENT_CODE =
    EventNameDetails::EventToHash("ControllerTwoDrop");
const std::uint32_t InputManager::CONTROLLER_THREE_DROP_EVENT_CODE =
    EventNameDetails::EventToHash("ControllerThreeDrop");
const std::uint32_t InputManager::CONTROLLER_FOUR_DROP_EVENT_CODE =
    EventNameDetails::EventToHash("ControllerFourDrop");
const std::uint32_t InputManager::MOUSE_MOVEMENT_EVENT_CODE = EventNameDetails::EventToHash("MouseMovement");
const std::uint32_t InputManager::CONTROLLER_STICK_DELTA_EVENT_CODE =
    EventNameDetails::EventToHash("StickDelta");

namespace {

constexpr std::size_t ReservedActionCodes = 200;
constexpr int PadCount = 4;
constexpr int PadButtonCount = 16;
constexpr unsigned LastListedKey = InputKeys::ORVA_CONTROLLER4_DROP;

// Any nonzero byte counts as pressed. For example, previous 0 and current 1 gives ButtonTapped, 1
// and 1 gives ButtonDown, 1 and 0 gives ButtonReleased, and 0 and 0 gives ButtonUp.
ButtonState stateFrom(std::uint8_t previous, std::uint8_t current) noexcept
{
    if (previous == 0) {
        return current == 0 ? ButtonUp : ButtonTapped;
    }
    return current == 0 ? ButtonReleased : ButtonDown;
}

// The pad a key code belongs to: 0 to 3 for the pad buttons and connection codes (the
// marker 149 counting as pad 0 and 222 as 4), -1 for every other key.
std::int32_t controllerIndexOf(unsigned char key) noexcept
{
    if (key < InputKeys::ORVA_CONTROLLER_BUTTONS_START || key > InputKeys::ORVA_CONTROLLER_BUTTONS_END) {
        return -1;
    }
    if (key >= InputKeys::ORVA_CONTROLLER1_DROP) {
        return key - InputKeys::ORVA_CONTROLLER1_DROP;
    }
    if (key >= InputKeys::ORVA_CONTROLLER1_ENTER) {
        return key - InputKeys::ORVA_CONTROLLER1_ENTER;
    }
    return (key - InputKeys::ORVA_CONTROLLER1_DPAD_UP) / PadButtonCount;
}

} // namespace

InputManager::InputManager()
{
    // A press made before there was a manager belongs to no update of this one.
    std::fill(std::begin(WindowKeyPresses), std::end(WindowKeyPresses), 0);
    actionListeners_.reserve(ReservedActionCodes);
    for (int pad = 0; pad < PadCount; ++pad) {
        // Pads are numbered from 1 here, while controllers_, padAt and the listeners index them
        // from 0.
        controllers_[static_cast<std::size_t>(pad)] = XInputController(pad + 1);
    }
    // Ties these eight codes to consecutive keys from ORVA_CONTROLLER1_ENTER, in array order. The
    // drop codes therefore meet the bytes readPads writes at ORVA_CONTROLLER1_DROP plus the pad
    // only while those four keys directly follow the four enter keys.
    const std::uint32_t connectionCodes[] = {
        CONTROLLER_ONE_ENTER_EVENT_CODE,  CONTROLLER_TWO_ENTER_EVENT_CODE, CONTROLLER_THREE_ENTER_EVENT_CODE,
        CONTROLLER_FOUR_ENTER_EVENT_CODE, CONTROLLER_ONE_DROP_EVENT_CODE,  CONTROLLER_TWO_DROP_EVENT_CODE,
        CONTROLLER_THREE_DROP_EVENT_CODE, CONTROLLER_FOUR_DROP_EVENT_CODE};
    unsigned char key = InputKeys::ORVA_CONTROLLER1_ENTER;
    for (const std::uint32_t code : connectionCodes) {
        tieKeyToAction(key++, code);
    }
}

InputManager::~InputManager() = default;

void InputManager::update(float dt)
{
    // Steps the instance returned by getInstance, whichever object the call is made through.
    getInstance().step(dt);
}

void InputManager::step(float dt)
{
    // Sets updating_ for the whole step and clears it on every exit, exceptions included, so
    // ownerDestroyed acts only in the middle of an update.
    struct Updating
    {
        bool& flag;
        explicit Updating(bool& flag) : flag(flag) { flag = true; }
        ~Updating() { flag = false; }
    } updating(updating_);

    if (tracking_) {
        trackingClock_ += dt;
    }
    // The buffers are filled before any listener runs, so every listener in this update reads the
    // same button states.
    updateButtonStates(dt);
    dispatchActionListeners();
    updateMouse();
    updateStickDeltaListeners();
}

void InputManager::getListOfButtonsWithState(KeyList& out, ButtonState state)
{
    const InputManager& manager = getInstance();
    // Scans every key from 0 through the last connection code inclusive, and appends to out
    // without clearing it.
    for (unsigned key = 0; key <= LastListedKey; ++key) {
        if (manager.getButtonState(static_cast<unsigned char>(key)) == state) {
            out.push_back(static_cast<unsigned char>(key));
        }
    }
}

// A key pressed since the last update is down in this one even if it is up again, so a tap
// shorter than a frame reads as tapped now and released at the next update.
void InputManager::updateButtonStates(float dt)
{
    // Flips the buffers: with current at 0, previous becomes 0 and current becomes 1. Last
    // update's bytes stay readable as previous, and the older buffer is overwritten.
    previousBuffer_ = currentBuffer_;
    currentBuffer_ = (currentBuffer_ + 1) & 1;
    if (replaying_) {
        replayStep(dt);
        // Presses made during a replay are discarded so they do not surface in the first live
        // update.
        std::fill(std::begin(WindowKeyPresses), std::end(WindowKeyPresses), 0);
        return;
    }
    replayDownKeys_.reset();
    strandedKeys_.reset();
    StateBuffer& current = stateBuffers_[static_cast<std::size_t>(currentBuffer_)];
    for (std::size_t key = 0; key < current.size(); ++key) {
        current[key] = WindowKeyStates[key] | WindowKeyPresses[key];
    }
    std::fill(std::begin(WindowKeyPresses), std::end(WindowKeyPresses), 0);
    readPads(dt);

    // The wheel delta is consumed each update. A turn reads as a scroll key tapped, then held
    // while the wheel keeps turning, then released at the first update without movement.
    const std::int16_t wheel = WindowMouseWheelDelta;
    mouseEvent_.scrollSpeed = wheel;
    WindowMouseWheelDelta = 0;
    current[InputKeys::ORVA_MOUSE_SCROLL_UP] = wheel > 0 ? 1 : 0;
    current[InputKeys::ORVA_MOUSE_SCROLL_DOWN] = wheel < 0 ? 1 : 0;
}

// A pad that did not poll this frame leaves its codes as the window's key array had them.
void InputManager::readPads(float dt)
{
    StateBuffer& current = stateBuffers_[static_cast<std::size_t>(currentBuffer_)];
    for (int pad = 0; pad < PadCount; ++pad) {
        XInputController& controller = controllers_[static_cast<std::size_t>(pad)];
        controller.update(dt);
        if (!controller.hasPolled()) {
            continue;
        }
        const XINPUT_GAMEPAD& state = controller.getPadState().Gamepad;
        const std::size_t first =
            InputKeys::ORVA_CONTROLLER1_DPAD_UP + static_cast<std::size_t>(pad) * PadButtonCount;
        for (int bit = 0; bit < PadButtonCount; ++bit) {
            // Each of the sixteen wButtons bits maps to one code in the pad's block of sixteen.
            // The triggers then overwrite the XINPUT_LT and XINPUT_RT slots and count as pressed
            // at any nonzero pull.
            current[first + static_cast<std::size_t>(bit)] = (state.wButtons >> bit) & 1;
        }
        current[first + XINPUT_LT] = state.bLeftTrigger > 0 ? 1 : 0;
        current[first + XINPUT_RT] = state.bRightTrigger > 0 ? 1 : 0;
        current[InputKeys::ORVA_CONTROLLER1_ENTER + static_cast<std::size_t>(pad)] =
            controller.hasEntered() ? 1 : 0;
        current[InputKeys::ORVA_CONTROLLER1_DROP + static_cast<std::size_t>(pad)] =
            controller.hasDropped() ? 1 : 0;
    }
}

void InputManager::dispatchActionListeners()
{
    // Registrations and removals queued since the last update take effect here, before dispatch.
    // Once the removals have run, the claims they were counted against are dropped, so later
    // requests count from zero.
    actionListeners_.mergePending();
    actionListeners_.applyRemovals();
    forgetClaims();

    // Listeners may tie, untie or clear bindings: keys are stepped by value, and each key's
    // actions are walked as they were when the key came up.
    auto pairing = keyPairings_.begin();
    while (pairing != keyPairings_.end()) {
        const unsigned char key = pairing->first;
        const ActionList& actions = pairing->second.actions();
        dispatchedActions_.assign(actions.begin(), actions.end());
        // Read once per key. Every key in keyPairings_ is dispatched on every update, so a
        // ButtonUp listener is called on each update while its key stays up.
        const ButtonState state = getButtonState(key);
        for (const std::uint32_t action : dispatchedActions_) {
            // controllerIndexOf gives -1 for keys outside the pad range, and that value goes into
            // the event unchanged.
            ControllerEvent event(key, state, action, controllerIndexOf(key));
            actionListeners_.forEach(action, [&](ActionListenerData& listener) {
                if (listener.state == state) {
                    listener.callback->call(&event);
                }
            });
        }
        // Found again by key value because a listener may have erased this pairing, which would
        // leave the old iterator dangling.
        pairing = keyPairings_.upper_bound(key);
    }
}

void InputManager::updateMouse()
{
    const Math::Vector2D<int> position(WindowMouseX, WindowMouseY);
    mouseEvent_.delta = position;
    mouseEvent_.delta -= mouseEvent_.position;
    mouseEvent_.position = position;

    // Pending listeners are merged even on updates without movement, so they are in place by the
    // next move.
    mouseListeners_.mergePending();
    mouseListeners_.applyRemovals();

    // Listeners are called only on updates where the cursor moved, and the three button states are
    // filled in just then.
    if (mouseEvent_.delta == Math::Vector2D<int>()) {
        return;
    }
    mouseEvent_.leftButton = getButtonState(InputKeys::ORVA_MOUSE_LEFT);
    mouseEvent_.rightButton = getButtonState(InputKeys::ORVA_MOUSE_RIGHT);
    mouseEvent_.middleButton = getButtonState(InputKeys::ORVA_MOUSE_MIDDLE);
    mouseListeners_.forEach(MOUSE_MOVEMENT_EVENT_CODE,
                            [this](FunctionHolder& listener) { listener->call(&mouseEvent_); });
}

void InputManager::updateStickDeltaListeners()
{
    stickListeners_.mergePending();
    stickListeners_.applyRemovals();

    // A listener fires only when its own stick is off centre, yet the event carries the positions
    // of both sticks.
    stickListeners_.forEach(CONTROLLER_STICK_DELTA_EVENT_CODE, [this](ControllerListenerData& listener) {
        const XInputController* pad = padAt(listener.controller);
        if (pad == nullptr) {
            return;
        }
        const Math::Vector2D<float> stick =
            listener.side == LeftStick ? pad->getLeftStickPosition() : pad->getRightStickPosition();
        if (stick.x == 0.0f && stick.y == 0.0f) {
            return;
        }
        ControllerStickDeltaEvent event;
        event.controller = pad;
        event.controllerIndex = listener.controller;
        event.connected = pad->isConnected();
        event.leftStick = pad->getLeftStickPosition();
        event.rightStick = pad->getRightStickPosition();
        listener.callback->call(&event);
    });
}

XInputController* InputManager::padAt(int pad) noexcept
{
    return pad >= 0 && pad < PadCount ? &controllers_[static_cast<std::size_t>(pad)] : nullptr;
}

const XInputController* InputManager::padAt(int pad) const noexcept
{
    return pad >= 0 && pad < PadCount ? &controllers_[static_cast<std::size_t>(pad)] : nullptr;
}

ButtonState InputManager::getButtonState(unsigned char key) const noexcept
{
    // The two buffers change only when updateButtonStates flips them, so this result holds until
    // the next update.
    return stateFrom(stateBuffers_[static_cast<std::size_t>(previousBuffer_)][key],
                     stateBuffers_[static_cast<std::size_t>(currentBuffer_)][key]);
}

} // namespace Orva
