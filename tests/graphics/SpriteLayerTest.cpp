/*
 * Checks the viewport's sprite layers from SceneTest: a sprite is in at most one layer, moving to
 * its own layer puts it on top, removing or destroying it leaves the list, and removing a layer
 * queues its sprites' owners for destruction. A randomized test replays adds, removals, moves,
 * destructions, sorts, draws and layer rebuilds against plain maps of vectors, comparing every
 * layer's list and every sprite's layer after each step. The sort tests check that the renderer
 * sorts on every seventh update, the order of depths, sprite components and textures, and that
 * sorting an order that is not a strict weak ordering keeps exactly the same sprites.
 */
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "SceneFixture.h"
#include "graphics/Renderer.h"
#include "graphics/SpriteComponent.h"
#include "graphics/Texture.h"

namespace {

using Orva::Graphics::BaseSpriteComponent;
using Orva::Graphics::Layer;

class SpriteLayerTest : public SceneTest
{
protected:
    std::vector<BaseSpriteComponent*> listOf(const std::string& layer)
    {
        // A copy of the named layer's list; the layer must exist, since the pointer is used
        // unchecked.
        return viewport().getLayer(layer)->getSprites();
    }
};

TEST_F(SpriteLayerTest, ASpriteIsInAtMostOneLayer)
{
    viewport().addLayer("a");
    viewport().addLayer("b");
    TestSprite& sprite = addSprite("a", Red, makeOwner(0.0f, 0.0f));
    EXPECT_EQ(sprite.getLayer(), viewport().getLayer("a"));

    sprite.moveToLayer("b");
    EXPECT_EQ(sprite.getLayer(), viewport().getLayer("b"));
    EXPECT_TRUE(listOf("a").empty());
    EXPECT_EQ(listOf("b"), std::vector<BaseSpriteComponent*>{&sprite});

    // Adding through the layer moves it too.
    viewport().getLayer("a")->addSprite(&sprite);
    // The repeated add to the layer it is already in leaves one entry.
    viewport().getLayer("a")->addSprite(&sprite);
    EXPECT_EQ(sprite.getLayer(), viewport().getLayer("a"));
    EXPECT_EQ(listOf("a"), std::vector<BaseSpriteComponent*>{&sprite});
    EXPECT_TRUE(listOf("b").empty());

    // Index 2 is the third layer, "b", after "default" and "a".
    sprite.moveToLayer(2u);
    EXPECT_EQ(sprite.getLayer(), viewport().getLayer("b"));
    // Index 3 is past the end, so the sprite ends up in no layer.
    sprite.moveToLayer(3u);
    EXPECT_EQ(sprite.getLayer(), nullptr) << "past the last layer";
    EXPECT_TRUE(listOf("b").empty());
    sprite.moveToLayer("default");
    sprite.moveToLayer("nowhere");
    // Moving by name to "default" and then to an unknown name also ends in no layer, leaving
    // "default" empty.
    EXPECT_EQ(sprite.getLayer(), nullptr);
    EXPECT_TRUE(listOf("default").empty());
}

TEST_F(SpriteLayerTest, MovingToItsOwnLayerPutsTheSpriteOnTop)
{
    TestSprite& first = addSprite("default", Red, makeOwner(0.0f, 0.0f));
    TestSprite& second = addSprite("default", Green, makeOwner(0.0f, 0.0f));
    first.moveToLayer("default");
    // The moved sprite goes to the back of the list, which is drawn last, so red wins the centre
    // pixel.
    EXPECT_EQ(listOf("default"), (std::vector<BaseSpriteComponent*>{&second, &first}));
    drawFrame();
    EXPECT_EQ(pixel(160, 120), RedPixel);
}

TEST_F(SpriteLayerTest, LeavingALayerWithOrWithoutTheList)
{
    TestSprite& kept = addSprite("default", Red, makeOwner(0.0f, 0.0f));
    TestSprite& erased = addSprite("default", Green, makeOwner(0.0f, 0.0f));
    kept.removeFromLayer(true);
    erased.removeFromLayer(false);
    EXPECT_EQ(kept.getLayer(), nullptr);
    EXPECT_EQ(erased.getLayer(), nullptr);
    // true clears the sprite's layer but keeps its entry in the list; false erases the entry too.
    EXPECT_EQ(listOf("default"), std::vector<BaseSpriteComponent*>{&kept});
    // Removing a sprite that has no layer again does nothing.
    erased.removeFromLayer(false);

    viewport().getLayer("default")->removeSprite(&kept);
    viewport().getLayer("default")->removeSprite(nullptr);
    viewport().getLayer("default")->addSprite(nullptr);
    // Removing through the layer takes out the kept entry; null is ignored by both removeSprite
    // and addSprite.
    EXPECT_TRUE(listOf("default").empty());
}

TEST_F(SpriteLayerTest, ADestroyedSpriteLeavesItsLayerAndACopyIsNotInTheList)
{
    Layer* layer = viewport().getLayer("default");
    {
        TestSprite scoped(Red, renderer->getDefaultObjectShader());
        scoped.owner = makeOwner(0.0f, 0.0f);
        layer->addSprite(&scoped);
        TestSprite copy(scoped);
        // The copy reports the original's layer, yet the list still holds only the original.
        EXPECT_EQ(copy.getLayer(), layer);
        EXPECT_EQ(layer->getSprites().size(), 1u);
    }
    // Destroying the original took its entry out of the list.
    EXPECT_TRUE(layer->getSprites().empty());
    drawFrame();
    EXPECT_EQ(pixel(160, 120), Background);
}

TEST_F(SpriteLayerTest, RemovingALayerQueuesItsSpritesOwnersForDestruction)
{
    Orva::GameObject* owner = makeOwner(0.0f, 0.0f);
    const std::uint32_t id = owner->objectID;
    TestSprite& sprite = addSprite("doomed", Red, owner);
    viewport().removeLayer("doomed");
    EXPECT_EQ(sprite.getLayer(), nullptr);
    auto& objects = Orva::GameObjectManager::getInstance();
    // Removing the layer only queued the owner; it goes at GameObjectManager::update.
    EXPECT_EQ(objects.findUniqueID(id), owner) << "destroyed at the next frame, not now";
    Orva::GameObjectManager::update();
    EXPECT_EQ(objects.findUniqueID(id), nullptr);

    addSprite("default", Green, makeOwner(0.0f, 0.0f));
    viewport().clearAllLayers();
    // sprites.back() is the green sprite just added; clearAllLayers detaches it and queues its
    // owner like removeLayer does.
    EXPECT_EQ(sprites.back().getLayer(), nullptr);
    Orva::GameObjectManager::update();
    EXPECT_TRUE(objects.getAllObjects().empty());
}

// Random adds, removals, moves, destructions, sorts, draws and layer removals against plain lists
// that search, erase and stable-sort: the same order and layers after every step.
TEST_F(SpriteLayerTest, RandomChangesKeepTheOrderOfPlainErasingLists)
{
    const std::vector<std::string> names{"default", "a", "b"};
    std::map<std::string, std::vector<BaseSpriteComponent*>> model;
    std::map<const BaseSpriteComponent*, std::string> layerOf;
    // The name is taken by value because callers pass layerOf[sprite], which this lambda may
    // clear.
    const auto modelRemove = [&](std::string name, BaseSpriteComponent* sprite) {
        std::erase(model[name], sprite);
        if (layerOf[sprite] == name) {
            layerOf[sprite].clear();
        }
    };
    const auto modelAdd = [&](const std::string& name, BaseSpriteComponent* sprite) {
        // Adding first leaves the old layer; adding to the layer it is already in keeps its place.
        if (layerOf[sprite] != name) {
            modelRemove(layerOf[sprite], sprite);
        }
        if (std::find(model[name].begin(), model[name].end(), sprite) == model[name].end()) {
            model[name].push_back(sprite);
        }
        layerOf[sprite] = name;
    };
    std::mt19937 random(50);
    const auto pick = [&](std::size_t count) {
        // A uniform index in [0, count - 1].
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    // 48 empty slots; a slot gets a sprite when a change first picks it.
    std::vector<std::unique_ptr<TestSprite>> pool(48);
    viewport().addLayer("a");
    viewport().addLayer("b");
    for (int step = 0; step < 3000; ++step) {
        const std::string& name = names[pick(names.size())];
        Layer& layer = *viewport().getLayer(name);
        const std::size_t kind = pick(8);
        // Kind 0 moves about a quarter of the owners to depths 0 to 2, then sorts one layer and
        // stable-sorts its model by the same key.
        if (kind == 0) {
            for (const auto& sprite : pool) {
                if (sprite && pick(4) == 0) {
                    moveOwner(sprite->owner, 0.0f, 0.0f, static_cast<float>(pick(3)));
                }
            }
            layer.sort();
            std::stable_sort(model[name].begin(), model[name].end(), [](auto* a, auto* b) {
                return drawsBefore(spriteSortKey(*a), spriteSortKey(*b));
            });
        } else if (kind == 1 && pick(10) == 0) {
            drawFrame();
        } else if (kind == 2 && pick(20) == 0) {
            for (BaseSpriteComponent* sprite : model[name]) {
                layerOf[sprite].clear();
            }
            model[name].clear();
            viewport().removeLayer(name);
            viewport().addLayer(name);
        }
        // A burst of changes, so that removals leave several holes before anything reads the list.
        for (std::size_t change = kind > 2 ? pick(12) + 1 : 0; change > 0; --change) {
            std::unique_ptr<TestSprite>& slot = pool[pick(pool.size())];
            if (!slot) {
                slot = std::make_unique<TestSprite>(Red, renderer->getDefaultObjectShader());
                // Few depths, so that sorts meet many ties.
                slot->owner = makeOwner(0.0f, 0.0f, static_cast<float>(pick(3)));
                // A new sprite may reuse a destroyed one's address, so a stale entry under that
                // address is dropped.
                layerOf.erase(slot.get());
            }
            TestSprite* sprite = slot.get();
            switch (pick(5)) {
            case 0:
                layer.addSprite(sprite);
                modelAdd(name, sprite);
                break;
            case 1:
                layer.removeSprite(sprite);
                modelRemove(name, sprite);
                break;
            case 2:
                // moveToLayer puts the sprite at the back even in its own layer, hence the removal
                // before the add.
                sprite->moveToLayer(name);
                modelRemove(layerOf[sprite], sprite);
                modelAdd(name, sprite);
                break;
            case 3:
                sprite->joinDefaultLayer();
                // joinDefaultLayer is modelled like an add to "default": a sprite already there
                // keeps its place.
                modelAdd("default", sprite);
                break;
            default:
                // A destroyed sprite must leave its layer's list.
                modelRemove(layerOf[sprite], sprite);
                slot.reset();
            }
        }
        for (const std::string& each : names) {
            ASSERT_EQ(listOf(each), model[each]) << "layer " << each << " after step " << step;
        }
        for (const auto& sprite : pool) {
            // A sprite missing from layerOf reads as no layer.
            const std::string& expected = sprite ? layerOf[sprite.get()] : "";
            ASSERT_EQ(sprite ? sprite->getLayer() : nullptr,
                      expected.empty() ? nullptr : viewport().getLayer(expected));
        }
    }
}

class SortTest : public SceneTest
{
protected:
    std::vector<BaseSpriteComponent*> order() { return viewport().getLayer("default")->getSprites(); }
};

TEST_F(SortTest, TheSortRunsOnEverySeventhUpdate)
{
    TestSprite& high = addSprite("default", Red, makeOwner(0.0f, 0.0f, 2.0f));
    TestSprite& low = addSprite("default", Green, makeOwner(0.0f, 0.0f, 1.0f));
    const std::vector<BaseSpriteComponent*> unsorted{&high, &low};
    const std::vector<BaseSpriteComponent*> sorted{&low, &high};
    for (int frame = 1; frame <= 6; ++frame) {
        // Six updates leave the insertion order, with the deeper sprite first.
        renderer->update(0.016f);
    }
    EXPECT_EQ(order(), unsorted);
    renderer->update(0.016f);
    EXPECT_EQ(order(), sorted) << "seventh update";

    // The new depth puts low after high, yet the order only changes at the fourteenth update.
    moveOwner(low.owner, 0.0f, 0.0f, 3.0f);
    for (int frame = 8; frame <= 13; ++frame) {
        renderer->update(0.016f);
    }
    EXPECT_EQ(order(), sorted);
    renderer->update(0.016f);
    EXPECT_EQ(order(), unsorted) << "fourteenth update";
}

TEST_F(SortTest, LowerDepthFirstThenSpritesThenTexturedOnesByName)
{
    // The first argument is the id that sort keys report, as textureId shows below.
    Orva::Graphics::Texture nine(9, "images/nine.png");
    Orva::Graphics::Texture five(5, "images/five.png");
    const auto ownerWith = [&](Orva::Graphics::Texture* texture, float z) {
        Orva::GameObject* owner = makeOwner(0.0f, 0.0f, z);
        owner->addComponent<Orva::Graphics::SpriteComponent>()->setTexture(texture);
        return owner;
    };
    TestSprite& plain = addSprite("default", Red, makeOwner(0.0f, 0.0f));
    TestSprite& untextured = addSprite("default", Red, ownerWith(nullptr, 0.0f));
    TestSprite& texturedNine = addSprite("default", Red, ownerWith(&nine, 0.0f));
    TestSprite& texturedFive = addSprite("default", Red, ownerWith(&five, 0.00001f));
    TestSprite& deeper = addSprite("default", Red, makeOwner(0.0f, 0.0f, -0.00002f));
    viewport().sortLayers();
    // Expected: the lowest depth first, then the textured owners (five before nine), then the
    // owner with an untextured sprite component, then the owner with none.
    EXPECT_EQ(order(), (std::vector<BaseSpriteComponent*>{&deeper, &texturedFive, &texturedNine, &untextured,
                                                          &plain}));
    // The key comes from the owner's sprite component, not from the sprite itself.
    EXPECT_TRUE(Orva::Graphics::spriteSortKey(untextured).hasSprite);
    EXPECT_FALSE(Orva::Graphics::spriteSortKey(plain).hasSprite);
    EXPECT_EQ(Orva::Graphics::spriteSortKey(texturedFive).textureId, 5u);
}

TEST_F(SortTest, SortingAnInconsistentOrderStaysInsideTheList)
{
    // Depths 4e-6 apart tie with their neighbours but not with those further away, and NaN
    // ties with everything: no strict weak ordering.
    Orva::Graphics::Texture texture(3, "images/t.png");
    for (int index = 0; index < 300; ++index) {
        // Steps of 4e-6 between neighbouring depths.
        Orva::GameObject* owner = makeOwner(0.0f, 0.0f, static_cast<float>(index) * 4e-6f);
        if (index % 3 == 0) {
            // Every third owner gets a sprite component, textured when the index is also even,
            // i.e. every sixth.
            owner->addComponent<Orva::Graphics::SpriteComponent>()->setTexture(index % 2 == 0 ? &texture
                                                                                              : nullptr);
        }
        addSprite("default", Red, owner);
    }
    addSprite("default", Red, makeOwner(0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()));
    std::vector<BaseSpriteComponent*> input = order();
    std::reverse(input.begin(), input.end());
    Layer& layer = *viewport().getLayer("default");
    for (BaseSpriteComponent* sprite : input) {
        // Each move puts the sprite at the back, so the list is rebuilt in reversed order.
        sprite->moveToLayer("default");
    }
    ASSERT_EQ(order(), input);
    for (int round = 0; round < 100; ++round) {
        // A hundred sorts of an order that is not consistent.
        layer.sort();
    }
    std::vector<BaseSpriteComponent*> sorted = order();
    // Sorting by address compares the lists as sets: the sorts must neither lose nor duplicate a
    // sprite.
    std::sort(sorted.begin(), sorted.end());
    std::sort(input.begin(), input.end());
    EXPECT_EQ(sorted, input);
}

} // namespace
