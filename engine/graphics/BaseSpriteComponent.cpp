/*
 * Gives a drawn component its place in the viewport's layers: joining a layer by name, by
 * draw-order place or as the default one, and leaving it. Every join passes through joinLayer,
 * which leaves the old list before the new layer appends the sprite.
 */
#include "graphics/BaseSpriteComponent.h"

#include "graphics/Layer.h"
#include "graphics/Renderer.h"
#include "graphics/Viewport.h"

namespace Orva::Graphics {

namespace {

// The viewport, when a renderer has made one.
Viewport* currentViewport() noexcept
{
    if (!Renderer::hasInstance() || !Renderer::getInstance().isInitialized()) {
        return nullptr;
    }
    return &Renderer::getInstance().getViewport();
}

} // namespace

BaseSpriteComponent::~BaseSpriteComponent()
{
    // This clears layer_ and its place in that layer's list. A layer that went away may still list
    // the sprite under listed_, so that list is left next.
    removeFromLayer(false);
    if (listed_.layer != nullptr) {
        listed_.layer->removeSprite(this);
    }
}

void BaseSpriteComponent::update(float /*dt*/) {}

bool BaseSpriteComponent::draw(const Math::Matrix44<float>& /*projectionView*/)
{
    return true;
}

void BaseSpriteComponent::removeFromLayer(bool keepInList)
{
    if (layer_ == nullptr) {
        return;
    }
    // A layer going away still holds the sprite in its list, and listed_ keeps that place. Only
    // the sprite's own link is dropped.
    if (keepInList) {
        layer_ = nullptr;
    } else {
        layer_->removeSprite(this);
    }
}

void BaseSpriteComponent::moveToLayer(const std::string& name)
{
    const Viewport* viewport = currentViewport();
    joinLayer(viewport != nullptr ? viewport->getLayer(name) : nullptr);
}

void BaseSpriteComponent::moveToLayer(unsigned index)
{
    const Viewport* viewport = currentViewport();
    joinLayer(viewport != nullptr ? viewport->getLayer(index) : nullptr);
}

void BaseSpriteComponent::joinDefaultLayer()
{
    const Viewport* viewport = currentViewport();
    Layer* defaultLayer = viewport != nullptr ? viewport->getLayer(Viewport::DefaultLayerName) : nullptr;
    // Rejoining the layer it is already in would move the sprite to the end of the list and change
    // its draw order.
    if (defaultLayer == nullptr || layer_ != defaultLayer) {
        joinLayer(defaultLayer);
    }
}

// Always leaves the current list first, so that joining the same layer again moves the
// sprite to the top of it.
void BaseSpriteComponent::joinLayer(Layer* layer)
{
    removeFromLayer(false);
    if (layer != nullptr) {
        layer->addSprite(this);
    }
}

} // namespace Orva::Graphics
