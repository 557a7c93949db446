// One input frame step with 100 key-to-action pairings and 400 action listeners (every
// action listened to in all four states), half of the bound keys held down; and the cost of
// many bindings and listeners coming and going: N actions tied to one key and untied, one
// component stopping N action listeners in one frame, and one component listening to N event
// names and stopping each.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/EventCallbackObject.h"
#include "core/EventManager.h"
#include "core/FunctionHolder.h"
#include "core/MemoryPoolManager.h"
#include "platform/ControllerBackend.h"
#include "window/InputKeys.h"
#include "window/InputManager.h"

namespace {

// No pads: the step measured is the manager's own work.
class NoPads final : public Orva::Platform::ControllerBackend
{
public:
    bool getState(DWORD, XINPUT_STATE&) override { return false; }
    bool setState(DWORD, const XINPUT_VIBRATION&) override { return false; }
};

struct Listener
{
    Orva::EventCallbackObject callbacks;
    std::uint64_t calls = 0;

    Orva::EventCallbackObject& getEventCallbackObject() { return callbacks; }
    void onInput(Orva::BaseEvent*) { ++calls; }
};

constexpr int Pairings = 100;

void inputUpdate(benchmark::State& state)
{
    Orva::MemoryPoolManager::createInstance();
    NoPads pads;
    Orva::Platform::Test::setControllerBackend(&pads);
    Orva::InputManager::linkInstance(new Orva::InputManager);
    Orva::InputManager& input = Orva::InputManager::getInstance();
    {
        Listener listener;
        for (int pairing = 0; pairing < Pairings; ++pairing) {
            const std::string action = "Action" + std::to_string(pairing);
            input.tieKeyToAction(static_cast<unsigned char>(pairing), action);
            input.listenToInput(action, Orva::FunctionHolder(&listener, &Listener::onInput));
            Orva::WindowKeyStates[pairing] = pairing % 2;
        }
        for (auto _ : state) {
            Orva::InputManager::update(0.016f);
        }
        benchmark::DoNotOptimize(listener.calls);
        state.counters["listener calls"] =
            benchmark::Counter(static_cast<double>(listener.calls), benchmark::Counter::kAvgIterations);
    }
    Orva::InputManager::destroyInstance();
    Orva::Platform::Test::setControllerBackend(nullptr);
    Orva::MemoryPoolManager::destroyInstance();
}

// The managers of a game, for the rows that time one kind of operation N times over.
struct Managers
{
    NoPads pads;

    Managers()
    {
        Orva::MemoryPoolManager::createInstance();
        Orva::Platform::Test::setControllerBackend(&pads);
        Orva::EventManager::linkInstance(new Orva::EventManager);
        Orva::InputManager::linkInstance(new Orva::InputManager);
    }
    ~Managers()
    {
        Orva::InputManager::destroyInstance();
        Orva::EventManager::destroyInstance();
        Orva::Platform::Test::setControllerBackend(nullptr);
        Orva::MemoryPoolManager::destroyInstance();
    }
    Managers(const Managers&) = delete;
    Managers& operator=(const Managers&) = delete;
};

std::uint32_t actionCode(std::int64_t index)
{
    return Orva::EventNameDetails::EventToHash("Action" + std::to_string(index));
}

void tieToOneKey(benchmark::State& state)
{
    const Managers managers;
    Orva::InputManager& input = Orva::InputManager::getInstance();
    for (auto _ : state) {
        for (std::int64_t action = 0; action < state.range(0); ++action) {
            input.tieKeyToAction(Orva::InputKeys::ORVA_A, actionCode(action));
        }
        state.PauseTiming();
        input.clearAllKeyPairings();
        state.ResumeTiming();
    }
}

void untieFromOneKey(benchmark::State& state)
{
    const Managers managers;
    Orva::InputManager& input = Orva::InputManager::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int64_t action = 0; action < state.range(0); ++action) {
            input.tieKeyToAction(Orva::InputKeys::ORVA_A, actionCode(action));
        }
        state.ResumeTiming();
        for (std::int64_t action = 0; action < state.range(0); ++action) {
            input.unTieActionFromKey(Orva::InputKeys::ORVA_A, actionCode(action));
        }
    }
}

// One component listening to N actions stops every one of them before the next frame.
void stopListeningInOneFrame(benchmark::State& state)
{
    const Managers managers;
    Orva::InputManager& input = Orva::InputManager::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        Listener listener;
        for (std::int64_t action = 0; action < state.range(0); ++action) {
            input.listenToInput(actionCode(action), Orva::ButtonDown,
                                Orva::FunctionHolder(&listener, &Listener::onInput));
        }
        Orva::InputManager::update(0.016f);
        state.ResumeTiming();
        for (std::int64_t action = 0; action < state.range(0); ++action) {
            input.stopListeningToInput(actionCode(action), &listener, Orva::ButtonDown);
        }
        state.PauseTiming();
        Orva::InputManager::update(0.016f);
        state.ResumeTiming();
    }
}

// One component listening to N event names, then stopping each, name by name.
void stopListeningToEventNames(benchmark::State& state)
{
    const Managers managers;
    Orva::EventManager& events = Orva::EventManager::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        Listener listener;
        for (std::int64_t name = 0; name < state.range(0); ++name) {
            events.ListenToEvent(actionCode(name), Orva::FunctionHolder(&listener, &Listener::onInput));
        }
        Orva::EventManager::PushAllEvents();
        state.ResumeTiming();
        for (std::int64_t name = 0; name < state.range(0); ++name) {
            events.StopListeningToEvent(actionCode(name), &listener);
        }
        state.PauseTiming();
        Orva::EventManager::PushAllEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(inputUpdate);
BENCHMARK(tieToOneKey)->Arg(10000)->Arg(100000)->ArgName("N")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(untieFromOneKey)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("N")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(stopListeningInOneFrame)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("N")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(stopListeningToEventNames)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("N")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
