/*
 * Loads textures for sprites, emitters and frame shaders, either from image files or from atlas
 * files whose rectangles share one GL texture. A request returns a texture that is already stored.
 * Otherwise it queues the requester under the file's full path and sends a single load event for
 * that key. onResourceLoadComplete routes each reply by its sender: replies sent by the manager
 * itself go to completeAtlas, and all others go to completeImage, which stores the texture and
 * hands it to every waiter. entries_ maps each stored texture pointer to its table slot, so
 * membership checks and removal never dereference a pointer that may already be gone.
 */
#include "graphics/TextureManager.h"

#include <tinyxml2.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <type_traits>
#include <utility>

#include "core/EventManager.h"
#include "core/FunctionHolder.h"
#include "graphics/AnimationManager.h"
#include "graphics/FrameShader.h"
#include "graphics/ParticleEmitterComponent.h"
#include "graphics/SpriteComponent.h"
#include "graphics/Texture.h"
#include "graphics/TextureUploader.h"
#include "world/LoadEvent.h"
#include "world/ResourceManager.h"

namespace Orva::Graphics {

namespace {

// Prefixed to an atlas's image path and to each rectangle's name, so those resolve to the same
// keys as ordinary image requests.
constexpr char ImageFolder[] = "images/";

std::string fullPath(const std::string& relativePath)
{
    return Resources::ResourceManager::getFullPath(relativePath);
}

// The key without the resource directory in front.
std::string relativePathOf(const std::string& key)
{
    const std::string directory = Resources::ResourceManager::getResourceDirectory();
    // For example, with directory "res/" and key "res/images/a.png" the result is "images/a.png".
    // A key without that prefix is returned unchanged.
    return key.compare(0, directory.size(), directory) == 0 ? key.substr(directory.size()) : key;
}

void requestAnimation(Texture& texture)
{
    if (AnimationManager::hasInstance()) {
        AnimationManager::getInstance().loadAnimation(&texture, texture.getPath());
    }
}

// One rectangle of an atlas file, checked before anything is made from the file.
struct AtlasRectangle
{
    std::string name;
    float x;
    float y;
    unsigned width;
    unsigned height;
};

struct AtlasFile
{
    std::string imagePath;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<AtlasRectangle> rectangles;
};

// The atlas file's contents, or an empty image path with the reason in `error`.
AtlasFile readAtlasFile(const std::string& text, std::string& error)
{
    AtlasFile atlas;
    tinyxml2::XMLDocument document;
    // addAtlas turns a failed read into empty text, so a missing file is reported here too.
    if (text.empty() || document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        error = "is missing or not XML";
        return atlas;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement("TextureAtlas");
    const char* imagePath = root != nullptr ? root->Attribute("imagePath") : nullptr;
    if (imagePath == nullptr) {
        error = root == nullptr ? "has no TextureAtlas root" : "has no imagePath";
        return atlas;
    }
    // tinyxml2 returns 0 for a missing or unparsable attribute, so absent sizes fail the zero
    // check below.
    atlas.width = root->UnsignedAttribute("width");
    atlas.height = root->UnsignedAttribute("height");
    if (atlas.width == 0 || atlas.height == 0) {
        error = "has no width or height";
        return atlas;
    }
    for (const tinyxml2::XMLElement* sprite = root->FirstChildElement("sprite"); sprite != nullptr;
         sprite = sprite->NextSiblingElement("sprite")) {
        const char* name = sprite->Attribute("n");
        if (name == nullptr) {
            error = "has a sprite without a name (n)";
            return atlas;
        }
        // A rectangle missing x, y, w or h gets 0 for it, since tinyxml2 defaults to 0.
        atlas.rectangles.push_back({name, sprite->FloatAttribute("x"), sprite->FloatAttribute("y"),
                                    sprite->UnsignedAttribute("w"), sprite->UnsignedAttribute("h")});
    }
    // The path is set only after every check passes, so each error return leaves it empty.
    atlas.imagePath = imagePath;
    return atlas;
}

} // namespace

TextureManager::TextureManager() : uploader_(makeGLTextureUploader())
{
    // Every load reply reaches the handler, which ignores those not addressed to this manager.
    EventManager::getInstance().ListenToEvent(Events::loadReplyCode(),
                                              FunctionHolder(this, &TextureManager::onResourceLoadComplete));
}

TextureManager::~TextureManager()
{
    deleteAll();
}

Texture* TextureManager::add(SpriteComponent* sprite, const std::string& path)
{
    // Sprite requests may resolve to an atlas texture. Emitter requests never do.
    return request(sprite, path, pending_, true);
}

Texture* TextureManager::add(SpriteComponent* sprite, const std::string& path, int wrapMode)
{
    Texture* texture = add(sprite, path);
    if (texture != nullptr) {
        // A request still pending returns null, so the mode is set only on a texture that is
        // already stored.
        texture->setTextureMode(wrapMode);
    }
    return texture;
}

Texture* TextureManager::addEmitter(ParticleEmitterComponent* emitter, const std::string& path)
{
    return request(emitter, path, pending_, false);
}

Texture* TextureManager::addShader(FrameShader* shader, const std::string& path)
{
    return request(shader, path, pendingShaders_, true);
}

void TextureManager::load(const std::string& path)
{
    // With a null requester the file is loaded and stored, but nothing is handed on; completeImage
    // skips null waiters.
    add(nullptr, path);
}

template <class Requester, class Pending>
Texture* TextureManager::request(Requester* requester, const std::string& path, Pending& pending,
                                 bool searchAtlases)
{
    if (path.empty()) {
        return nullptr;
    }
    // A component shows one image: an older request still under way would otherwise
    // replace the one asked for now when it arrives.
    if constexpr (!std::is_same_v<Requester, FrameShader>) {
        if (requester != nullptr) {
            withdraw(requester);
        }
    }
    const std::string key = fullPath(path);
    if (const auto found = textures_.find(key); found != textures_.end()) {
        // Each request for a stored texture counts one more use, including one with a null
        // requester.
        found->second->incrementUseCounter();
        if (requester != nullptr) {
            hand(found->second, requester);
        }
        return found->second;
    }
    if (searchAtlases) {
        if (const auto atlas = atlases_.find(key); atlas != atlases_.end()) {
            // The atlas texture itself is returned without counting a use or handing it to the
            // requester.
            return atlas->second;
        }
    }
    auto waiting = pending.find(key);
    // Only the first request for a key sends a load. Later ones join its waiting list and get the
    // texture when the single reply arrives.
    const bool firstRequest = waiting == pending.end();
    if (firstRequest) {
        waiting = pending.try_emplace(key).first;
    }
    waiting->second.push_back(requester);
    if constexpr (!std::is_same_v<Requester, FrameShader>) {
        if (requester != nullptr) {
            // The requester's map entry and list position are recorded so withdraw can remove it
            // without searching.
            pendingPlaces_[requester] = {waiting, std::prev(waiting->second.end())};
        }
    }
    if (firstRequest) {
        // The requester becomes the event's sender, which is never this manager, so the reply is
        // routed to completeImage.
        sendLoad(requester, path);
    }
    return nullptr;
}

void TextureManager::sendLoad(void* sender, const std::string& path)
{
    Events::requestLoad(sender, this, {Events::LoadEvent::Entry(path)});
}

void TextureManager::hand(Texture* texture, BaseSpriteComponent* requester)
{
    // Dispatch is by type number. A component of any other type receives nothing.
    if (requester->type == SpriteComponent::TypeNumber) {
        auto* sprite = static_cast<SpriteComponent*>(requester);
        // The texture it showed before is released first. remove checks membership, so a stale or
        // null pointer is harmless.
        remove(sprite->getTexture());
        sprite->setTexture(texture);
    } else if (requester->type == ParticleEmitterComponent::TypeNumber) {
        ParticleEmitter* emitter = static_cast<ParticleEmitterComponent*>(requester)->get();
        remove(emitter->getTexture());
        emitter->setTexture(texture);
    }
}

void TextureManager::hand(Texture* texture, FrameShader* requester)
{
    requester->addTexture(texture);
}

Texture* TextureManager::addAtlas(const std::string& path)
{
    std::string error;
    const AtlasFile file =
        readAtlasFile(Resources::ResourceManager::readResource(path).value_or(std::string()), error);
    if (!error.empty()) {
        std::cerr << "textures: the atlas " << path << ' ' << error << "; it is ignored\n";
        return nullptr;
    }
    const std::string imagePath = ImageFolder + file.imagePath;
    const std::string key = fullPath(imagePath);
    // The atlas file has already been read again, but nothing new is made for an image path that
    // is already an atlas.
    if (const auto found = atlases_.find(key); found != atlases_.end()) {
        return found->second;
    }
    // The GL name is generated now, so every rectangle can share it before the image arrives.
    auto owned = std::make_unique<Texture>(uploader_->generateName(), path);
    Texture& atlas = *owned;
    atlases_.emplace(key, owned.release());
    atlas.setAtlasPath(path);
    atlas.setSize({file.width, file.height});
    const float width = static_cast<float>(file.width);
    const float height = static_cast<float>(file.height);
    for (const AtlasRectangle& rectangle : file.rectangles) {
        Texture texture(atlas.getId(), ImageFolder + rectangle.name);
        texture.setSize({rectangle.width, rectangle.height});
        // Rectangle coordinates become fractions of the atlas size. For example, x 64 and w 32 in
        // a 256-wide atlas give 0.25 and 0.125.
        texture.setAtlasRectangle(
            {rectangle.x / width, rectangle.y / height},
            {static_cast<float>(rectangle.width) / width, static_cast<float>(rectangle.height) / height});
        store(fullPath(texture.getPath()), std::move(texture));
        // The atlas counts one use per rectangle. completeAtlas adds another for each rectangle it
        // marks loaded.
        atlas.incrementUseCounter();
    }
    // Sending as this manager marks the reply as an atlas reply for onResourceLoadComplete.
    sendLoad(this, imagePath);
    return &atlas;
}

Texture* TextureManager::getTexture(const std::string& path) const
{
    const auto found = textures_.find(fullPath(path));
    return found != textures_.end() ? found->second : nullptr;
}

void TextureManager::setPersistantTexture(const std::string& path, bool persistent)
{
    if (Texture* texture = getTexture(path)) {
        texture->setPersistant(persistent);
    }
}

bool TextureManager::contains(const Texture* texture) const
{
    // Only textures stored through store are in entries_, so an atlas itself is never contained
    // here.
    return texture != nullptr && entries_.contains(texture);
}

// Looked up before the texture is read, so that a pointer to a texture already erased is
// never followed.
void TextureManager::remove(Texture* texture)
{
    // Persistent textures keep their count unchanged here.
    if (contains(texture) && !texture->isPersistant()) {
        texture->decrementUseCounter();
    }
}

void TextureManager::forceRemove(Texture* texture)
{
    TextureTable* table = &textures_;
    TextureTable::iterator found;
    // Rectangle and image textures are found through entries_. Anything else can only be an atlas,
    // found by scanning its table.
    if (const auto entry = entries_.find(texture); entry != entries_.end()) {
        found = entry->second;
        entries_.erase(entry);
    } else {
        // Atlases are few: one per atlas file.
        table = &atlases_;
        found = std::find_if(atlases_.begin(), atlases_.end(),
                             [&](const auto& atlas) { return atlas.second == texture; });
        if (found == atlases_.end()) {
            return;
        }
    }
    deleteName(*texture);
    delete texture;
    table->erase(found);
}

void TextureManager::forceRemoveAll()
{
    deleteAll();
}

void TextureManager::removeAllUnused()
{
    const auto unused = [](const Texture& texture) {
        // Atlases, persistent textures and textures with any remaining use are kept.
        return !texture.isAtlas() && !texture.isPersistant() && texture.getUseCount() == 0;
    };
    for (TextureTable* table : {&textures_, &atlases_}) {
        std::erase_if(*table, [&](const auto& entry) {
            if (!unused(*entry.second)) {
                return false;
            }
            // The entry is erased by pointer before the texture is deleted, so the map never holds
            // a freed key.
            entries_.erase(entry.second);
            deleteName(*entry.second);
            delete entry.second;
            return true;
        });
    }
}

void TextureManager::withdraw(const BaseSpriteComponent* requester)
{
    if (const auto place = pendingPlaces_.find(requester); place != pendingPlaces_.end()) {
        // Only the requester's own entry is erased. The key's list, even if now empty, stays until
        // its reply arrives.
        place->second.waiting->second.erase(place->second.entry);
        pendingPlaces_.erase(place);
    }
}

// A frame shader may wait for several images, and for one more than once.
void TextureManager::withdraw(const FrameShader* requester)
{
    for (auto& [key, waiting] : pendingShaders_) {
        // Removes every occurrence of the shader, from every key's list.
        std::erase(waiting, requester);
    }
}

TextureManager::PendingList TextureManager::takePending(PendingRequests::iterator waiting)
{
    PendingList requesters = std::move(waiting->second);
    pending_.erase(waiting);
    for (const BaseSpriteComponent* requester : requesters) {
        // The recorded places point into the list just erased, so they are dropped with it.
        pendingPlaces_.erase(requester);
    }
    return requesters;
}

std::vector<std::string> TextureManager::getPendingKeys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, waiting] : pending_) {
        keys.push_back(key);
    }
    for (const auto& [key, waiting] : pendingShaders_) {
        keys.push_back(key);
    }
    // A key can wait in both maps at once, so duplicates are removed after sorting.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void TextureManager::setUploader(std::unique_ptr<TextureUploader> uploader)
{
    uploader_ = std::move(uploader);
}

void TextureManager::onResourceLoadComplete(BaseEvent* event)
{
    const Events::LoadEvent* reply = Events::replyForRequest(event, this);
    if (reply == nullptr) {
        return;
    }
    for (const Events::LoadEvent::Entry& entry : reply->entries) {
        // Only addAtlas sends loads as this manager, so these entries are atlas images.
        if (reply->sender == this) {
            completeAtlas(entry.path, entry.contents);
        } else {
            completeImage(entry.path, entry.contents);
        }
    }
}

// The atlas is marked loaded even when its image failed, with the size the driver reports
// for its name, so that its rectangles do not wait for ever.
void TextureManager::completeAtlas(const std::string& key, const std::string& contents)
{
    const auto found = atlases_.find(key);
    if (found == atlases_.end()) {
        return;
    }
    Texture& atlas = *found->second;
    const DecodedImage image(contents);
    if (!image.isValid()) {
        std::cerr << "textures: the atlas image " << key << " was not decoded: " << image.getFailure()
                  << '\n';
    } else if (!uploader_->upload(atlas.getId(), image)) {
        std::cerr << "textures: the atlas image " << key << " could not be made a texture\n";
    }
    // The size is taken from prepare even after a failure, so a failed atlas still gets the size
    // the driver reports.
    atlas.setSize(uploader_->prepare(atlas.getId(), atlas.getMode()));
    atlas.setLoaded(true);
    for (auto& [rectangleKey, texture] : textures_) {
        // Rectangles are recognised by sharing the atlas's GL name while not yet loaded.
        if (!texture->isLoaded() && texture->getId() == atlas.getId()) {
            texture->setAtlasPath(atlas.getAtlasPath());
            texture->setLoaded(true);
            requestAnimation(*texture);
            atlas.incrementUseCounter();
        }
    }
}

void TextureManager::completeImage(const std::string& key, const std::string& contents)
{
    const unsigned name = uploader_->generateName();
    const DecodedImage image(contents);
    // Name 0 means there is no context; the message below tests the conditions in the same order
    // as this check.
    if (name == 0 || !image.isValid() || !uploader_->upload(name, image)) {
        std::cerr << "textures: " << key << " was not loaded: "
                  << (name == 0          ? "there is no OpenGL context"
                      : !image.isValid() ? image.getFailure()
                                         : "it could not be made a texture")
                  << '\n';
        // After a failure the name is freed and all waiters are dropped without a texture. Sprites
        // and emitters keep whatever they showed before.
        uploader_->deleteName(name);
        if (const auto waiting = pending_.find(key); waiting != pending_.end()) {
            takePending(waiting);
        }
        pendingShaders_.erase(key);
        return;
    }
    // The texture keeps its path relative to the resource directory, so passing getPath back
    // through fullPath gives this key again.
    Texture loaded(name, relativePathOf(key));
    loaded.setSize(uploader_->prepare(name, Texture::ClampToEdge));
    loaded.setLoaded(true);
    Texture* texture = store(key, std::move(loaded));
    requestAnimation(*texture);

    if (const auto waiting = pending_.find(key); waiting != pending_.end()) {
        for (BaseSpriteComponent* requester : takePending(waiting)) {
            if (requester == nullptr) {
                continue;
            }
            // An emitter counts the texture once more as it takes it.
            texture->incrementUseCounter();
            hand(texture, requester);
        }
    }
    if (const auto waiting = pendingShaders_.find(key); waiting != pendingShaders_.end()) {
        // The list is taken out of the map before handing, so nothing handing does can reach this
        // entry again.
        const std::vector<FrameShader*> shaders = std::move(waiting->second);
        pendingShaders_.erase(waiting);
        for (FrameShader* shader : shaders) {
            hand(texture, shader);
        }
    }
}

// Holders of a texture that is replaced keep a valid pointer and see the new image; the
// old GL texture goes unless it is an atlas's, which its other rectangles still show.
Texture* TextureManager::store(const std::string& key, Texture&& texture)
{
    const auto found = textures_.find(key);
    if (found == textures_.end()) {
        auto owned = std::make_unique<Texture>(std::move(texture));
        // The pointer maps to its table iterator, which is what forceRemove erases.
        entries_.emplace(owned.get(), textures_.emplace(key, owned.get()).first);
        return owned.release();
    }
    Texture& existing = *found->second;
    // The old GL name is freed unless it is an atlas's. The object itself stays, so every pointer
    // to it sees the new image.
    deleteName(existing);
    existing.replaceImage(std::move(texture));
    return &existing;
}

void TextureManager::deleteName(const Texture& texture)
{
    // An atlas-flagged texture's name is shared with the other rectangles, so it is not deleted
    // through this path.
    if (!texture.isAtlas()) {
        uploader_->deleteName(texture.getId());
    }
}

void TextureManager::deleteAll()
{
    for (TextureTable* table : {&textures_, &atlases_}) {
        for (auto& [key, texture] : *table) {
            deleteName(*texture);
            delete texture;
        }
        table->clear();
    }
    // Every stored pointer has just been deleted, so the lookup by pointer is emptied too.
    entries_.clear();
}

} // namespace Orva::Graphics
