/*
 * Tests of the texture manager's bookkeeping: pending keys, use counts, atlas rectangles, removal
 * and image replacement. Sprites and emitters ask for images through the manager, and the load
 * requests go out as events that a LoadRequestListener sees only after
 * EventManager::PushAllEvents. The fixture's deliverImage or deliverAtlasImage then completes a
 * load, which hands the texture to every requester still waiting. Each test checks the manager's
 * tables, each texture's use count and which names are deleted. The last test replays thousands of
 * random steps against a plain model of pending lists and counts.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "TestImages.h"
#include "TextureFixture.h"
#include "graphics/ParticleEmitterComponent.h"
#include "graphics/SpriteComponent.h"
#include "world/GameObject.h"
#include "world/GameObjectManager.h"

// The texture manager's bookkeeping: keys, pending lists, counts, atlases, replacements.

namespace {

using Orva::GameObject;
using Orva::GameObjectManager;
using Orva::Graphics::BaseSpriteComponent;
using Orva::Graphics::ParticleEmitterComponent;
using Orva::Graphics::SpriteComponent;
using Orva::Graphics::Texture;
using Orva::Math::Vector2D;

const Rgb Blue{0, 0, 255};

// Builds a PNG whose every pixel is Blue. Only its width and height matter to these tests.
std::string solidPng(unsigned width, unsigned height)
{
    return makePng(width, height, [](unsigned, unsigned) { return Blue; });
}

// A 256 x 128 atlas with the rectangle "button.png" at (64, 32) of 32 x 32.
constexpr char ButtonAtlas[] = R"(<TextureAtlas imagePath="ui.png" width="256" height="128">
    <sprite n="button.png" x="64" y="32" w="32" h="32"/><sprite n="corner.png" w="8" h="8"/></TextureAtlas>)";

// Adds helpers that create a fresh requester and a texture that is already loaded.
class TextureManagerTest : public TextureTest
{
protected:
    // Each call creates a new game object. Destroying that owner is how the tests withdraw the
    // sprite.
    static SpriteComponent* makeSprite()
    {
        return GameObjectManager::getInstance().create()->addComponent<SpriteComponent>();
    }

    // An image delivered and loaded, held by nobody.
    Texture* loadedTexture(const std::string& path, unsigned width = 8, unsigned height = 8)
    {
        // load only marks the key pending. The delivery completes it, so the texture comes back
        // loaded with a use count of 0.
        textures().load(path);
        deliverImage(path, solidPng(width, height));
        return textures().getTexture(path);
    }
};

// A second request for an image that is still pending joins the first one's list and sends no new
// load event. The event's sender is the first requester.
TEST_F(TextureManagerTest, TwoSpritesAskingForOneNewImageSendOneLoadAndBothGetIt)
{
    LoadRequestListener requests;
    SpriteComponent* first = makeSprite();
    SpriteComponent* second = makeSprite();
    first->changeTexture("images/hero.png");
    second->changeTexture("images/hero.png");
    // Queued requests reach the listener only here.
    Orva::EventManager::PushAllEvents();
    ASSERT_EQ(requests.pathsFor(&textures()), std::vector<std::string>{"images/hero.png"});
    EXPECT_EQ(requests.received[0].sender, first);
    EXPECT_EQ(first->getTexture(), nullptr);

    deliverImage("images/hero.png", solidPng(256, 64));
    Texture* hero = textures().getTexture("images/hero.png");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(first->getTexture(), hero);
    EXPECT_EQ(second->getTexture(), hero);
    EXPECT_EQ(hero->getUseCount(), 2);
    EXPECT_TRUE(hero->isLoaded());
    EXPECT_EQ(hero->getPath(), "images/hero.png");
    EXPECT_EQ(hero->getSize(), (Vector2D<unsigned>{256, 64}));
    EXPECT_EQ(hero->getMode(), Texture::ClampToEdge);
    EXPECT_TRUE(textures().getPendingKeys().empty());
    // 256 / 64 = 4 units wide and 64 / 64 = 1 unit high.
    EXPECT_EQ(first->getSize(), (Vector2D<float>{4, 1})) << "256 x 64 pixels at 64 pixels a unit";
}

// Switching from a to b counts a down to 0 and b up to 1. Both are already loaded, so no load
// event is queued.
TEST_F(TextureManagerTest, TakingALoadedTextureMovesOneCountFromThePreviousTexture)
{
    Texture* a = loadedTexture("images/a.png");
    Texture* b = loadedTexture("images/b.png");
    LoadRequestListener requests;
    SpriteComponent* sprite = makeSprite();
    sprite->changeTexture("images/a.png");
    EXPECT_EQ(sprite->getTexture(), a);
    EXPECT_EQ(a->getUseCount(), 1);

    sprite->changeTexture("images/b.png");
    EXPECT_EQ(sprite->getTexture(), b);
    EXPECT_EQ(a->getUseCount(), 0);
    EXPECT_EQ(b->getUseCount(), 1);
    Orva::EventManager::PushAllEvents();
    EXPECT_TRUE(requests.pathsFor(&textures()).empty()) << "nothing is read again";

    // An empty path gives nothing back.
    EXPECT_EQ(textures().add(nullptr, ""), nullptr);
    // The third argument is a wrap mode. On an already loaded texture it counts one more user and
    // applies the mode to that texture's id.
    textures().add(nullptr, "images/b.png", 0x2901);
    EXPECT_EQ(b->getUseCount(), 2) << "a preload of a loaded texture counts a user too";
    EXPECT_EQ(b->getMode(), 0x2901);
    EXPECT_EQ(gl->wrapModes[b->getId()], 0x2901);
}

// Case and doubled slashes make distinct keys, and a repeated load adds none: four loads give
// three keys. The expected order is byte order: '/' sorts before 'A', which sorts before 'a'.
TEST_F(TextureManagerTest, KeysAreTheResourceDirectoryAndThePathUnchanged)
{
    textures().load("images/A.png");
    textures().load("images/a.png");
    textures().load("images//a.png");
    textures().load("images/a.png");
    EXPECT_EQ(textures().getPendingKeys(),
              (std::vector<std::string>{key("images//a.png"), key("images/A.png"), key("images/a.png")}));
    deliverImage("images/A.png", solidPng(4, 4));
    EXPECT_NE(textures().getTexture("images/A.png"), nullptr);
    EXPECT_EQ(textures().getTexture("images/a.png"), nullptr);
}

// addAtlas makes a texture for each rectangle at once, sharing the atlas's id. It sends one load
// for the atlas image, whose path is imagePath under images/.
TEST_F(TextureManagerTest, AtlasRectanglesExistAtOnceAndLoadWithTheirImage)
{
    writeResource("atlas/ui.xml", ButtonAtlas);
    LoadRequestListener requests;
    Texture* atlas = textures().addAtlas("atlas/ui.xml");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(textures().addAtlas("atlas/ui.xml"), atlas);
    Orva::EventManager::PushAllEvents();
    ASSERT_EQ(requests.received.size(), 1u) << "the second addAtlas sends nothing";
    EXPECT_EQ(requests.received[0].sender, &textures());
    EXPECT_EQ(requests.pathsFor(&textures()), std::vector<std::string>{"images/ui.png"});
    EXPECT_EQ(atlas->getPath(), "atlas/ui.xml");
    EXPECT_EQ(atlas->getAtlasPath(), "atlas/ui.xml");
    // The atlas counts each of its two rectangles as a user.
    EXPECT_EQ(atlas->getUseCount(), 2);

    Texture* button = textures().getTexture("images/button.png");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isAtlas());
    EXPECT_FALSE(button->isLoaded());
    EXPECT_EQ(button->getId(), atlas->getId());
    // 64 / 256 = 0.25 and 32 / 128 = 0.25.
    EXPECT_EQ(button->getAtlasUV(), (Vector2D<float>{0.25f, 0.25f}));
    // 32 / 256 = 0.125 and 32 / 128 = 0.25.
    EXPECT_EQ(button->getAtlasSize(), (Vector2D<float>{0.125f, 0.25f}));
    EXPECT_EQ(textures().getTexture("images/corner.png")->getAtlasUV(), (Vector2D<float>{0, 0}))
        << "x and y default to 0";
    EXPECT_EQ(textures().getTexture("images/ui.png"), nullptr) << "the atlas is not in the texture table";

    SpriteComponent* sprite = makeSprite();
    sprite->changeTexture("images/button.png");
    EXPECT_EQ(sprite->getTexture(), button) << "a rectangle is handed over before its image arrives";
    // A 32 x 32 rectangle at 64 pixels a unit: 0.5 x 0.5.
    EXPECT_EQ(sprite->getSize(), (Vector2D<float>{0.5f, 0.5f}));
    // Asking for the atlas image's key returns the atlas and leaves its count at 2.
    EXPECT_EQ(textures().add(nullptr, "images/ui.png"), atlas) << "the atlas's own key answers the atlas";
    EXPECT_EQ(atlas->getUseCount(), 2);

    deliverAtlasImage("images/ui.png", solidPng(256, 128));
    EXPECT_TRUE(atlas->isLoaded());
    EXPECT_TRUE(button->isLoaded());
    EXPECT_EQ(button->getAtlasPath(), "atlas/ui.xml");
    EXPECT_EQ(atlas->getSize(), (Vector2D<unsigned>{256, 128}));
    EXPECT_EQ(button->getSize(), (Vector2D<unsigned>{32, 32}));
    EXPECT_EQ(atlas->getUseCount(), 4) << "each rectangle counts once more when it loads";
}

// Each malformed atlas returns nullptr and prints exactly one line naming the file. The cases are
// a missing file, text that is not XML, a wrong root, no imagePath, a width of 0, no height, and a
// sprite without n.
TEST_F(TextureManagerTest, BadAtlasFilesAreRejectedWithoutTouchingAnyTexture)
{
    Texture* existing = loadedTexture("images/button.png");
    const unsigned existingId = existing->getId();
    const std::vector<std::pair<std::string, std::string>> files{
        {"missing.xml", ""},
        {"text.xml", "not xml <"},
        {"root.xml", R"(<Atlas imagePath="a.png" width="8" height="8"/>)"},
        {"image.xml", R"(<TextureAtlas width="8" height="8"><sprite n="button.png"/></TextureAtlas>)"},
        {"wide.xml",
         R"(<TextureAtlas imagePath="a.png" width="0" height="8"><sprite n="button.png"/></TextureAtlas>)"},
        {"tall.xml", R"(<TextureAtlas imagePath="a.png" width="8"><sprite n="button.png"/></TextureAtlas>)"},
        {"name.xml",
         R"(<TextureAtlas imagePath="a.png" width="8" height="8"><sprite n="button.png"/><sprite x="1"/></TextureAtlas>)"},
    };
    for (const auto& [name, contents] : files) {
        // "missing.xml" has no contents, so it is never written.
        if (!contents.empty()) {
            writeResource("atlas/" + name, contents);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(textures().addAtlas("atlas/" + name), nullptr) << name;
        const std::string printed = testing::internal::GetCapturedStderr();
        // rfind from position 0 is a prefix test.
        EXPECT_EQ(printed.rfind("textures: the atlas atlas/" + name, 0), 0u) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
    EXPECT_TRUE(textures().getAtlasData().empty());
    EXPECT_EQ(textures().getTexture("images/button.png"), existing);
    EXPECT_FALSE(existing->isAtlas());
    EXPECT_EQ(existing->getId(), existingId);
}

// A rectangle whose key already has a loaded image reuses that Texture object, so holders'
// pointers stay valid. It takes the atlas's id, and the image's own name is deleted.
TEST_F(TextureManagerTest, ARectangleOnALoadedImageTakesItOverInPlaceAndAnImageTakesItBack)
{
    Texture* button = loadedTexture("images/button.png");
    SpriteComponent* sprite = makeSprite();
    sprite->changeTexture("images/button.png");
    const unsigned imageName = button->getId();

    writeResource("atlas/ui.xml", ButtonAtlas);
    Texture* atlas = textures().addAtlas("atlas/ui.xml");
    EXPECT_EQ(textures().getTexture("images/button.png"), button) << "holders keep a valid texture";
    EXPECT_TRUE(button->isAtlas());
    EXPECT_EQ(button->getId(), atlas->getId());
    // The sprite that held the image stays counted.
    EXPECT_EQ(button->getUseCount(), 1) << "the count stays";
    EXPECT_EQ(gl->deleted, std::vector<unsigned>{imageName});

    // An image arriving for a key that an atlas took meanwhile.
    textures().load("images/corner.png");
    deliverImage("images/corner.png", solidPng(4, 4));
    Texture* corner = textures().getTexture("images/corner.png");
    EXPECT_FALSE(corner->isAtlas());
    EXPECT_NE(corner->getId(), atlas->getId());
    EXPECT_EQ(gl->deleted, std::vector<unsigned>{imageName})
        << "the atlas's name is still shown by button.png";
}

// A failed decode prints one line beginning with the key, clears the pending entry and leaves the
// requester with nothing. The name made for the image is deleted, and a fresh request sends a new
// load.
TEST_F(TextureManagerTest, AnImageThatFailsDropsItsRequestsAndALaterRequestReadsAgain)
{
    SpriteComponent* sprite = makeSprite();
    sprite->changeTexture("images/broken.png");
    testing::internal::CaptureStderr();
    deliverImage("images/broken.png", "not an image");
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("textures: " + key("images/broken.png"), 0), 0u);
    EXPECT_EQ(textures().getTexture("images/broken.png"), nullptr);
    EXPECT_TRUE(textures().getPendingKeys().empty());
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(gl->deleted, std::vector<unsigned>{gl->lastName}) << "its GL name goes";

    LoadRequestListener requests;
    sprite->changeTexture("images/broken.png");
    Orva::EventManager::PushAllEvents();
    EXPECT_EQ(requests.pathsFor(&textures()), std::vector<std::string>{"images/broken.png"});
}

// remove only counts down and never frees. removeAllUnused frees loaded textures with a count of
// 0, except persistent ones and atlas rectangles. forceRemove frees whatever it is given.
TEST_F(TextureManagerTest, RemovingCountsDownAndOnlyTheRemoveCallsFree)
{
    Texture* used = loadedTexture("images/used.png");
    Texture* kept = loadedTexture("images/kept.png");
    const unsigned unusedName = loadedTexture("images/unused.png")->getId();
    // One user keeps this texture through removeAllUnused.
    used->incrementUseCounter();
    textures().setPersistantTexture("images/kept.png", true);
    textures().remove(kept);
    EXPECT_EQ(kept->getUseCount(), 0) << "a persistent texture is not counted down";
    // remove tolerates nullptr.
    textures().remove(nullptr);
    writeResource("atlas/ui.xml", ButtonAtlas);
    textures().addAtlas("atlas/ui.xml");

    textures().removeAllUnused();
    EXPECT_EQ(textures().getTexture("images/used.png"), used);
    EXPECT_EQ(textures().getTexture("images/kept.png"), kept);
    EXPECT_EQ(textures().getTexture("images/unused.png"), nullptr);
    EXPECT_NE(textures().getTexture("images/button.png"), nullptr) << "rectangles stay";
    EXPECT_EQ(textures().getAtlasData().size(), 1u) << "the atlas has users: its rectangles";
    EXPECT_EQ(gl->deleted, std::vector<unsigned>{unusedName});

    textures().remove(used);
    EXPECT_EQ(used->getUseCount(), 0);
    EXPECT_EQ(textures().getTexture("images/used.png"), used) << "remove never frees";

    Texture* button = textures().getTexture("images/button.png");
    const unsigned atlasName = button->getId();
    // Removing one rectangle keeps the atlas's name while corner.png still uses it. forceRemoveAll
    // deletes that name exactly once.
    textures().forceRemove(button);
    EXPECT_EQ(textures().getTexture("images/button.png"), nullptr);
    EXPECT_EQ(std::count(gl->deleted.begin(), gl->deleted.end(), atlasName), 0)
        << "the atlas still shows its other rectangles";
    textures().forceRemove(kept);
    EXPECT_EQ(textures().getTexture("images/kept.png"), nullptr) << "persistence is not consulted";

    textures().forceRemoveAll();
    EXPECT_TRUE(textures().getTextureData().empty());
    EXPECT_TRUE(textures().getAtlasData().empty());
    EXPECT_EQ(std::count(gl->deleted.begin(), gl->deleted.end(), atlasName), 1);
}

// Only requesters still waiting are served. A destroyed sprite and a sprite that has since asked
// for another image are dropped from the list, and a preload is kept on the list without counting
// as a user.
TEST_F(TextureManagerTest, DeliveryServesSpritesAndEmittersSkipsPreloadsAndWithdrawnRequesters)
{
    GameObject* owner = GameObjectManager::getInstance().create();
    auto* emitter = owner->addComponent<ParticleEmitterComponent>();
    textures().load("images/spark.png");
    // On a pending key an emitter gets nullptr now and its texture on delivery.
    EXPECT_EQ(textures().addEmitter(emitter, "images/spark.png"), nullptr);
    SpriteComponent* gone = makeSprite();
    gone->changeTexture("images/spark.png");
    GameObjectManager::getInstance().destroy(gone->owner);
    SpriteComponent* moved = makeSprite();
    moved->changeTexture("images/spark.png");
    moved->changeTexture("images/other.png");

    deliverImage("images/spark.png", solidPng(4, 4));
    Texture* spark = textures().getTexture("images/spark.png");
    EXPECT_EQ(emitter->get()->getTexture(), spark);
    EXPECT_EQ(moved->getTexture(), nullptr) << "it asked for another image since";
    EXPECT_EQ(spark->getUseCount(), 2)
        << "an emitter counts twice; the preload and withdrawn sprites not at all";
    EXPECT_EQ(textures().getPendingKeys(), std::vector<std::string>{key("images/other.png")});
    auto* late = GameObjectManager::getInstance().create()->addComponent<ParticleEmitterComponent>();
    // On a loaded key the emitter gets the texture at once, and the count rises by 2, from 2 to 4.
    EXPECT_EQ(textures().addEmitter(late, "images/spark.png"), spark);
    EXPECT_EQ(spark->getUseCount(), 4) << "a loaded texture: the request and the emitter's own count";

    GameObjectManager::getInstance().destroy(late->owner);
    GameObjectManager::getInstance().destroy(owner);
    textures().load("images/smoke.png");
    SpriteComponent* sprite = makeSprite();
    sprite->changeTexture("images/smoke.png");
    // The preload's entry plus the sprite's. The emitters were destroyed before this key was
    // requested.
    EXPECT_EQ(textures().getPendingRequests().at(key("images/smoke.png")).size(), 2u);
    GameObjectManager::getInstance().destroy(sprite->owner);
    EXPECT_EQ(textures().getPendingRequests().at(key("images/smoke.png")).size(), 1u)
        << "the key stays pending for the preload";
}

// Random requests, preloads, destructions, arrivals and clean-ups, checked after every step
// against plain per-image vectors from which a leaving sprite is erased everywhere: the order
// of each pending list (the order of delivery), who is served, and every texture's use count.
TEST_F(TextureManagerTest, PendingListsAndCountsFollowAPlainModelUnderRandomOperations)
{
    using Waiting = std::map<std::string, std::vector<const BaseSpriteComponent*>>;
    // The fixed seed makes every run replay the same steps.
    std::mt19937 random(50);
    // Returns a value in [0, limit).
    const auto below = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
    std::vector<SpriteComponent*> sprites(24);
    for (SpriteComponent*& sprite : sprites) {
        sprite = makeSprite();
    }
    int images = 0;
    // Four image paths are in play at a time. Once delivered, a slot takes a new name, so every
    // request in the model is for an image not yet loaded.
    std::vector<std::string> slots(4);
    for (std::string& path : slots) {
        path = "images/m" + std::to_string(images++) + ".png";
    }
    Waiting model;
    // shown is the texture each live sprite holds. users is the expected use count of each texture
    // still counted.
    std::map<const BaseSpriteComponent*, Texture*> shown;
    std::map<Texture*, int> users;
    const std::string image = solidPng(2, 2);
    // A sprite that asks again or is destroyed leaves every pending list, which mirrors the
    // manager's withdrawal.
    const auto leave = [&](const BaseSpriteComponent* sprite) {
        for (auto& [key, waiting] : model) {
            std::erase(waiting, sprite);
        }
    };

    for (int step = 0; step < 3000; ++step) {
        // 0 to 9 requests, 10 to 11 preloads, 12 to 15 destroys a sprite, 16 to 18 delivers, and
        // 19 cleans up, so requests are half the steps.
        const int operation = below(20);
        const int slot = below(static_cast<int>(slots.size()));
        const std::string& path = slots[slot];
        SpriteComponent*& sprite = sprites[below(static_cast<int>(sprites.size()))];
        if (operation < 10) {
            leave(sprite);
            model[key(path)].push_back(sprite);
            sprite->changeTexture(path);
        } else if (operation < 12) {
            // A preload is an entry with no requester, and repeated preloads each add one.
            model[key(path)].push_back(nullptr);
            textures().load(path);
        } else if (operation < 16) {
            leave(sprite);
            // A destroyed sprite takes one count off the texture it showed. The slot in sprites is
            // refilled through the reference.
            if (Texture* old = shown[sprite]) {
                --users[old];
            }
            shown.erase(sprite);
            GameObjectManager::getInstance().destroy(sprite->owner);
            sprite = makeSprite();
        } else if (operation < 19 && model.contains(key(path))) {
            // The list is copied before the model entry is erased.
            const std::vector<const BaseSpriteComponent*> served = model[key(path)];
            model.erase(key(path));
            deliverImage(path, image);
            Texture* arrived = textures().getTexture(path);
            ASSERT_NE(arrived, nullptr);
            // A new texture starts at 0, and preloads add nothing to it.
            users[arrived] = 0;
            for (const BaseSpriteComponent* requester : served) {
                if (requester == nullptr) {
                    continue;
                }
                // A served sprite switching from an earlier texture counts that texture down.
                if (Texture* old = shown[requester]) {
                    --users[old];
                }
                shown[requester] = arrived;
                ++users[arrived];
                EXPECT_EQ(static_cast<const SpriteComponent*>(requester)->getTexture(), arrived);
            }
            slots[slot] = "images/m" + std::to_string(images++) + ".png";
        } else if (operation == 19) {
            textures().removeAllUnused();
            // After cleanup, a texture must be gone exactly when its expected count is 0. Those
            // entries leave users so that later steps do not read freed textures.
            std::erase_if(users, [&](const auto& entry) {
                EXPECT_EQ(entry.second == 0, !textures().contains(entry.first));
                return entry.second == 0;
            });
        }

        // The manager's lists are compared as plain vectors, so order and duplicates both count.
        Waiting actual;
        for (const auto& [key, waiting] : textures().getPendingRequests()) {
            actual[key].assign(waiting.begin(), waiting.end());
        }
        ASSERT_EQ(actual, model) << "after step " << step;
        // Every texture still counted must be present with exactly its expected count.
        for (const auto& [texture, count] : users) {
            ASSERT_TRUE(textures().contains(texture)) << "after step " << step;
            ASSERT_EQ(texture->getUseCount(), count) << "after step " << step;
        }
    }
}

} // namespace
