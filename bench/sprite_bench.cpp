// Frame cost with many sprites, on the benchmarks' 800 × 600 window (BenchGame.h).
//
//   spriteFrame/N   N sprites of 32 × 32 px made in C++, sharing one texture and spread over
//                   the view, all moved each fixed step by one script component that found
//                   their transforms with gameObjects:find in its Init. One iteration is one
//                   whole frame: drawing (beginDraw, endDraw) and the engine step with its one
//                   fixed step (the script, the transforms, the sprites).
//
// Counters: update_ms and draw_ms, the two parts of frame_ms, each per frame.
//
// The layer's bookkeeping, on N objects with transforms made once, their texture loaded (no
// frame runs between):
//   spriteMake/N         a sprite component added to each object and initialised, which puts
//                        it on the default layer.
//   spriteDestroy/N      the sprite components removed one by one, first made first removed.
//   spriteMoveToLayer/N  every sprite moved to another layer, first to last (and back on the
//                        next iteration).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGame.h"
#include "graphics/SpriteComponent.h"
#include "graphics/Viewport.h"
#include "luabridge/LuaBridge.h"
#include "world/GameObjectManager.h"
#include "world/LuaScriptManager.h"
#include "world/TransformComponent.h"

namespace {

constexpr int SpritePixels = 32;
constexpr char TexturePath[] = "images/bench.png";

// Every sprite swings left and right by half a unit around its place.
const char* const MoverSource = R"(
function InitMover(self)
    self.transforms = {}
    for i = 1, SpriteCount do
        self.transforms[i] = gameObjects:find("sprite" .. i).transform
    end
    self.time = 0
end
function UpdateMover(self, dt)
    self.time = self.time + dt
    local dx = 0.5 * math.cos(self.time) * dt
    local transforms = self.transforms
    for i = 1, #transforms do
        local transform = transforms[i]
        local t = transform.LocalTranslation
        t.x = t.x + dx
        transform.LocalTranslation = t
    end
end
function DeinitMover(self) end
function UnloadMover() end
)";

// The sprites, their texture and the script.
class SpriteScene
{
public:
    explicit SpriteScene(int count) : game_("sprite-bench")
    {
        // Four coloured quadrants.
        game_.writeImage(TexturePath, SpritePixels, SpritePixels, [](int x, int y) {
            return (x >= SpritePixels / 2 ? 0xFF000000u : 0u) | (y >= SpritePixels / 2 ? 0x00FF0000u : 0u) |
                   0x0000FFFFu;
        });
        makeSprites(count);
        luabridge::setGlobal(Orva::LuaScriptManager::getInstance().getLuaState(), count, "SpriteCount");
        game_.loadScript("Mover.lua", MoverSource);
        Orva::GameObjectManager::getInstance().create("mover")->addLuaScript("Mover");
        game_.settle(sprites_.empty() ? nullptr : sprites_.front());
    }

    BenchGame& game() { return game_; }

private:
    // Objects "sprite1" to "spriteN" on a grid that fills the view.
    void makeSprites(int count)
    {
        Orva::GameObjectManager& objects = Orva::GameObjectManager::getInstance();
        const float unitsWide = static_cast<float>(BenchGame::Width) / 64.0f;
        const float unitsHigh = static_cast<float>(BenchGame::Height) / 64.0f;
        int columns = 1;
        while (columns * columns * BenchGame::Height < static_cast<unsigned>(count) * BenchGame::Width) {
            ++columns;
        }
        const int rows = (count + columns - 1) / columns;
        for (int i = 0; i < count; ++i) {
            Orva::GameObject* object = objects.create("sprite" + std::to_string(i + 1));
            Orva::TransformComponent* transform = object->addComponent<Orva::TransformComponent>();
            const float x = (static_cast<float>(i % columns) + 0.5f) / static_cast<float>(columns) - 0.5f;
            const float y = (static_cast<float>(i / columns) + 0.5f) / static_cast<float>(rows) - 0.5f;
            transform->setLocalTranslation({x * unitsWide, y * unitsHigh, 0.0f});
            object->addComponent<Orva::Graphics::SpriteComponent>()->initialize(TexturePath,
                                                                                Orva::Graphics::Color());
            sprites_.push_back(object->getComponent<Orva::Graphics::SpriteComponent>());
        }
    }

    BenchGame game_;
    std::vector<Orva::Graphics::SpriteComponent*> sprites_;
};

void spriteFrame(benchmark::State& state)
{
    SpriteScene scene(static_cast<int>(state.range(0)));
    scene.game().resetTimes();
    for (auto _ : state) {
        scene.game().runFrame();
    }
    scene.game().reportTimes(state);
}

// N objects with transforms, and a second layer to move their sprites to.
class LayerScene
{
public:
    explicit LayerScene(int count) : game_("layer-bench")
    {
        game_.writeImage(TexturePath, SpritePixels, SpritePixels, [](int, int) { return 0xFFFFFFFFu; });
        game_.renderer().getViewport().addLayer(OtherLayer);
        Orva::GameObjectManager& objects = Orva::GameObjectManager::getInstance();
        // One sprite holds the texture, loaded before anything is timed: the rows time the
        // layers, not the sprites waiting for their image.
        auto* holder = objects.create("holder")->addComponent<Orva::Graphics::SpriteComponent>();
        holder->initialize(TexturePath, Orva::Graphics::Color());
        game_.settle(holder);
        for (int i = 0; i < count; ++i) {
            Orva::GameObject* object = objects.create("sprite" + std::to_string(i + 1));
            object->addComponent<Orva::TransformComponent>();
            objects_.push_back(object);
        }
    }

    static constexpr char OtherLayer[] = "other";

    void makeSprites()
    {
        sprites_.clear();
        for (Orva::GameObject* object : objects_) {
            auto* sprite = object->addComponent<Orva::Graphics::SpriteComponent>();
            sprite->initialize(TexturePath, Orva::Graphics::Color());
            sprites_.push_back(sprite);
        }
    }

    // Last made first: the cheapest order for any list, to clear the scene between timings.
    void destroySpritesNewestFirst()
    {
        for (auto object = objects_.rbegin(); object != objects_.rend(); ++object) {
            (*object)->removeComponent<Orva::Graphics::SpriteComponent>();
        }
    }

    void destroySpritesOldestFirst()
    {
        for (Orva::GameObject* object : objects_) {
            object->removeComponent<Orva::Graphics::SpriteComponent>();
        }
    }

    void moveSprites(const std::string& layer)
    {
        for (Orva::Graphics::SpriteComponent* sprite : sprites_) {
            sprite->moveToLayer(layer);
        }
    }

private:
    BenchGame game_;
    std::vector<Orva::GameObject*> objects_;
    std::vector<Orva::Graphics::SpriteComponent*> sprites_;
};

void spriteMake(benchmark::State& state)
{
    LayerScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.makeSprites();
        state.PauseTiming();
        scene.destroySpritesNewestFirst();
        state.ResumeTiming();
    }
}

void spriteDestroy(benchmark::State& state)
{
    LayerScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        scene.makeSprites();
        state.ResumeTiming();
        scene.destroySpritesOldestFirst();
    }
}

void spriteMoveToLayer(benchmark::State& state)
{
    LayerScene scene(static_cast<int>(state.range(0)));
    scene.makeSprites();
    bool toOther = true;
    for (auto _ : state) {
        scene.moveSprites(toOther ? LayerScene::OtherLayer : Orva::Graphics::Viewport::DefaultLayerName);
        toOther = !toOther;
    }
}

} // namespace

BENCHMARK(spriteMake)->Arg(10000)->Arg(100000)->ArgName("N")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(spriteDestroy)->Arg(10000)->Arg(100000)->ArgName("N")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(spriteMoveToLayer)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("N")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(spriteFrame)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->ArgName("N")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
