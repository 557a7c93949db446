// Texture bookkeeping with many sprites, on a headless engine whose textures go to a stand-in
// for OpenGL (no window is needed). Only the operation named is timed; making and clearing the
// scene around it is not.
//
//   pendingSpritesMade/N         N sprites made on new objects, each asking for the one image
//                                still loading.
//   pendingSpritesDestroyed/N    N sprites waiting for that image destroyed before it arrives.
//   lastImageSpritesDestroyed/I  with I images loaded, 2,000 sprites on the image whose path
//                                sorts last destroyed.
//   lastImageSpritesRetextured/I with I images loaded, the 2,000 sprites of the last image
//                                changing texture to the one before it (one iteration is one
//                                change of all of them, as a script would do in a frame).
//   ownImageSpritesDestroyed/N   N sprites, each on its own loaded image, destroyed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "../tests/graphics/FakeUploader.h"
#include "ScratchGameFolder.h"
#include "graphics/SpriteComponent.h"
#include "graphics/TextureManager.h"
#include "world/Engine.h"
#include "world/FramerateController.h"
#include "world/GameObjectManager.h"
#include "world/LoadEvent.h"
#include "world/ResourceManager.h"

namespace {

using Clock = std::chrono::steady_clock;
using Orva::Graphics::SpriteComponent;
using Orva::Graphics::TextureManager;

constexpr int SpritesOnOneImage = 2000;
constexpr char PendingPath[] = "images/pending.png";

// A 1 × 1 RGBA PNG: every image of the bench decodes this.
const std::string
    OnePixelPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
                "\0\0\0\x0dIDAT\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99\x3d\x1d"
                "\0\0\0\0IEND\xae\x42\x60\x82",
                70);

// The engine without a window in a scratch folder laid out as a game, its loader replies
// handed to the texture manager directly.
class TextureScene
{
public:
    TextureScene() : folder_("texture")
    {
        // Each pool names its type on standard output when it is made; not in the table.
        std::streambuf* const output = std::cout.rdbuf(nullptr);
        Orva::Engine::getInstance().initializeEngine();
        std::cout.rdbuf(output);
        textures().setUploader(std::make_unique<FakeUploader>());
    }

    ~TextureScene()
    {
        Orva::Engine::destroy();
        Orva::Debug::FramerateProfiler::stopSupplyingTimes();
    }

    TextureScene(const TextureScene&) = delete;
    TextureScene& operator=(const TextureScene&) = delete;

    static TextureManager& textures() { return TextureManager::getInstance(); }

    static SpriteComponent* sprite(const std::string& path)
    {
        auto* made = Orva::GameObjectManager::getInstance().create()->addComponent<SpriteComponent>();
        made->changeTexture(path);
        return made;
    }

    static void destroy(const std::vector<SpriteComponent*>& sprites)
    {
        for (SpriteComponent* gone : sprites) {
            Orva::GameObjectManager::getInstance().destroy(gone->owner);
        }
    }

    // "images/NNNNNN.png", so that paths sort as their numbers do.
    static std::string imagePath(int number)
    {
        char path[32];
        std::snprintf(path, sizeof path, "images/%06d.png", number);
        return path;
    }

    // Images 0 to count - 1 asked for and arrived, held by nobody.
    static void loadImages(int count)
    {
        for (int number = 0; number < count; ++number) {
            const std::string path = imagePath(number);
            textures().load(path);
            Orva::Events::LoadEvent reply(nullptr, &textures());
            reply.entries.emplace_back(Orva::Resources::ResourceManager::getFullPath(path));
            reply.entries.back().contents = OnePixelPng;
            textures().onResourceLoadComplete(&reply);
        }
    }

private:
    ScratchGameFolder folder_;
};

template <class Operation> double secondsOf(Operation&& operation)
{
    const Clock::time_point start = Clock::now();
    operation();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void pendingSpritesMade(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TextureScene scene;
    for (auto _ : state) {
        std::vector<SpriteComponent*> sprites;
        sprites.reserve(count);
        state.SetIterationTime(secondsOf([&] {
            for (int made = 0; made < count; ++made) {
                sprites.push_back(TextureScene::sprite(PendingPath));
            }
        }));
        TextureScene::destroy(sprites);
    }
}

void pendingSpritesDestroyed(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TextureScene scene;
    for (auto _ : state) {
        std::vector<SpriteComponent*> sprites;
        for (int made = 0; made < count; ++made) {
            sprites.push_back(TextureScene::sprite(PendingPath));
        }
        state.SetIterationTime(secondsOf([&] { TextureScene::destroy(sprites); }));
    }
}

void lastImageSpritesDestroyed(benchmark::State& state)
{
    const int images = static_cast<int>(state.range(0));
    TextureScene scene;
    TextureScene::loadImages(images);
    const std::string last = TextureScene::imagePath(images - 1);
    for (auto _ : state) {
        std::vector<SpriteComponent*> sprites;
        for (int made = 0; made < SpritesOnOneImage; ++made) {
            sprites.push_back(TextureScene::sprite(last));
        }
        state.SetIterationTime(secondsOf([&] { TextureScene::destroy(sprites); }));
    }
}

void lastImageSpritesRetextured(benchmark::State& state)
{
    const int images = static_cast<int>(state.range(0));
    TextureScene scene;
    TextureScene::loadImages(images);
    const std::string paths[] = {TextureScene::imagePath(images - 1), TextureScene::imagePath(images - 2)};
    std::vector<SpriteComponent*> sprites;
    for (int made = 0; made < SpritesOnOneImage; ++made) {
        sprites.push_back(TextureScene::sprite(paths[0]));
    }
    int next = 1;
    for (auto _ : state) {
        const std::string& path = paths[next];
        state.SetIterationTime(secondsOf([&] {
            for (SpriteComponent* sprite : sprites) {
                sprite->changeTexture(path);
            }
        }));
        next = 1 - next;
    }
    TextureScene::destroy(sprites);
}

void ownImageSpritesDestroyed(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TextureScene scene;
    TextureScene::loadImages(count);
    for (auto _ : state) {
        std::vector<SpriteComponent*> sprites;
        for (int number = 0; number < count; ++number) {
            sprites.push_back(TextureScene::sprite(TextureScene::imagePath(number)));
        }
        state.SetIterationTime(secondsOf([&] { TextureScene::destroy(sprites); }));
    }
}

} // namespace

BENCHMARK(pendingSpritesMade)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pendingSpritesDestroyed)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(lastImageSpritesDestroyed)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(lastImageSpritesRetextured)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ownImageSpritesDestroyed)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
