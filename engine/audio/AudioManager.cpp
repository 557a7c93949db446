/*
 * Owns the sound system handle, the loaded sounds under keys built from the resource directory,
 * and the named channel groups under one master group. Loads are asked for through load events; a
 * key is listed with no sound until its reply arrives. The play calls look a sound up by name and
 * start it on a group. Removed groups are retired rather than deleted, and a later sweep frees
 * those that no audio component's audioGroup still points at. initialize builds the master group
 * and the fixed bgm, ambience and sfx groups that playFixed needs.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <iostream>
#include <unordered_set>

#include "audio/AudioComponent.h"
#include "audio/AudioGroup.h"
#include "core/EventManager.h"
#include "core/FunctionHolder.h"
#include "platform/SoundSystem.h"
#include "world/ComponentPool.h"
#include "world/LoadEvent.h"
#include "world/ResourceManager.h"

namespace Orva::Audio {

namespace {

// Effect kind n is entry n - 1.
constexpr FMOD_DSP_TYPE EffectTypes[AudioManager::EffectKinds] = {
    FMOD_DSP_TYPE_LOWPASS, FMOD_DSP_TYPE_HIGHPASS,   FMOD_DSP_TYPE_ECHO,      FMOD_DSP_TYPE_FADER,
    FMOD_DSP_TYPE_FLANGE,  FMOD_DSP_TYPE_DISTORTION, FMOD_DSP_TYPE_NORMALIZE, FMOD_DSP_TYPE_PITCHSHIFT,
    FMOD_DSP_TYPE_CHORUS,  FMOD_DSP_TYPE_TREMOLO,    FMOD_DSP_TYPE_SFXREVERB,
};

// The sound system's settings for a sound made from a whole file in memory.
constexpr int ExinfoSize = 140;
constexpr int SuggestedSoundType = 10;

// load and findSound build keys this way. destroySound takes a key that is already built.
std::string keyOf(const std::string& path)
{
    return Resources::ResourceManager::getResourceDirectory() + path;
}

} // namespace

AudioManager::AudioManager()
{
    // Every load reply reaches this handler. Replies meant for other senders are dropped there.
    EventManager::getInstance().ListenToEvent(Events::loadReplyCode(),
                                              FunctionHolder(this, &AudioManager::onResourceLoadComplete));
}

AudioManager::~AudioManager()
{
    // The sounds are released before the system that made them, and the system is released last.
    for (const auto& [name, group] : groups_) {
        delete group;
    }
    delete master_;
    for (AudioBaseGroup* group : retired_) {
        delete group;
    }
    destroyAllSounds();
    if (system_ != nullptr) {
        system_->release();
    }
}

// Start-up -------------------------------------------------------------------------------

void AudioManager::initialize(unsigned maxChannels, unsigned initFlags)
{
    if (system_ != nullptr) {
        std::cerr << "audio: the sound system is started already; the second start is ignored\n";
        return;
    }
    // Groups made before the start (empty ones, while sound was off) are retired, so that the
    // groups below are made anew on the started system.
    retireAllGroups();
    if (FMOD_System_Create(&system_) != FMOD_OK || system_ == nullptr) {
        // Reset so that the destructor and the later calls see no system.
        system_ = nullptr;
        enabled_ = false;
        std::cerr << "audio: the sound system could not be made; the game runs without sound\n";
        return;
    }
    int drivers = 0;
    system_->getNumDrivers(&drivers);
    if (drivers == 0) {
        // system_ stays set here, so the destructor still releases it.
        enabled_ = false;
        std::cerr << "audio: there is no sound output; the game runs without sound\n";
        return;
    }
    system_->init(static_cast<int>(maxChannels), initFlags, nullptr);
    FMOD::ChannelGroup* master = nullptr;
    system_->createChannelGroup("master", &master);
    master_ = new AudioGroup(master);
    // This comes after master_ is set, because createGroup attaches each new group to master_'s
    // channel group.
    makeFixedGroups();
}

void AudioManager::makeFixedGroups()
{
    bgm_ = createGroup("bgm");
    ambience_ = createGroup("ambience");
    sfx_ = createGroup("sfx");
}

// Sounds -----------------------------------------------------------------------------------

void AudioManager::load(const std::string& path)
{
    // The key is listed with no sound while its file is read. A second load of the same key,
    // pending or done, sends no request.
    if (!enabled_ || !sounds_.try_emplace(keyOf(path), nullptr).second) {
        return;
    }
    Events::requestLoad(this, nullptr, {Events::LoadEvent::Entry(path)});
}

void AudioManager::onResourceLoadComplete(BaseEvent* event)
{
    // Yields null for replies that answer other senders.
    const Events::LoadEvent* reply = Events::replyForSender(event, this);
    if (reply == nullptr) {
        return;
    }
    for (const Events::LoadEvent::Entry& entry : reply->entries) {
        // A key dropped by destroySound while its file was read stays dropped.
        const auto listed = sounds_.find(entry.path);
        if (listed == sounds_.end()) {
            continue;
        }
        if (entry.contents.empty()) {
            std::cerr << "audio: " << entry.path << " was not loaded: the file is missing or empty\n";
            continue;
        }
        // While sound is off the key stays listed with no sound.
        if (!soundOn()) {
            continue;
        }
        FMOD_CREATESOUNDEXINFO exinfo{};
        // exinfo.name points into entry.path, which lives through the createSound call.
        exinfo.cbsize = ExinfoSize;
        exinfo.length = static_cast<unsigned>(entry.contents.size());
        exinfo.suggestedsoundtype = SuggestedSoundType;
        exinfo.name = entry.path.c_str();
        FMOD::Sound* sound = nullptr;
        const FMOD_RESULT result =
            system_->createSound(entry.contents.data(), FMOD_OPENMEMORY, &exinfo, &sound);
        if (sound == nullptr) {
            int current = 0;
            int peak = 0;
            FMOD_Memory_GetStats(&current, &peak, true);
            std::cout << "Wtf" << static_cast<int>(result) << ',' << current << ',' << peak << std::endl;
        }
        // A key dropped and asked for again has two requests: the later reply replaces.
        if (listed->second != nullptr) {
            listed->second->release();
        }
        listed->second = sound;
    }
}

void AudioManager::destroySound(const std::string& key)
{
    if (!enabled_) {
        return;
    }
    const auto found = sounds_.find(key);
    if (found == sounds_.end()) {
        return;
    }
    if (found->second != nullptr) {
        found->second->release();
    }
    sounds_.erase(found);
}

void AudioManager::destroyAllSounds()
{
    for (const auto& [key, sound] : sounds_) {
        if (sound != nullptr) {
            sound->release();
        }
    }
    sounds_.clear();
}

// Playing ----------------------------------------------------------------------------------

bool AudioManager::findSound(const std::string& name, FMOD::Sound*& sound) const
{
    if (!soundOn()) {
        return false;
    }
    // A key that is listed but not yet loaded returns true with a null sound. play then returns a
    // named channel with no sound channel, whereas an unknown name returns an empty AudioChannel.
    const auto found = sounds_.find(keyOf(name));
    if (found == sounds_.end()) {
        return false;
    }
    sound = found->second;
    return true;
}

AudioChannel AudioManager::play(const std::string& name, AudioBaseGroup* group, bool loop, int loopCount,
                                float pitch)
{
    FMOD::Sound* sound = nullptr;
    if (!findSound(name, sound)) {
        return {};
    }
    if (sound == nullptr) {
        return AudioChannel(name, nullptr);
    }
    // The mode is set on the shared sound, so it also applies to later plays of the same sound.
    if (loop) {
        sound->setMode(FMOD_LOOP_NORMAL);
        sound->setLoopCount(loopCount);
    } else {
        sound->setMode(FMOD_LOOP_OFF);
    }
    AudioBaseGroup* target = group;
    // With no group given, the sound goes to the group that groups_ iterates first. Only in this
    // fallback does the channel take that group's volume.
    if (target == nullptr && !groups_.empty()) {
        target = groups_.begin()->second;
    }
    FMOD::Channel* channel = nullptr;
    system_->playSound(sound, target != nullptr ? target->getFMODChannelGroup() : nullptr, false, &channel);
    if (channel != nullptr) {
        if (group == nullptr && target != nullptr) {
            channel->setVolume(target->getVolume());
        }
        channel->setPitch(pitch);
    }
    return AudioChannel(name, channel);
}

AudioChannel AudioManager::playFixed(AudioBaseGroup* fixed, const std::string& name, int loopCount,
                                     unsigned mode)
{
    FMOD::Sound* sound = nullptr;
    if (!findSound(name, sound)) {
        return {};
    }
    if (sound == nullptr) {
        return AudioChannel(name, nullptr);
    }
    FMOD::ChannelGroup* target = fixed->getFMODChannelGroup();
    FMOD::Channel* channel = nullptr;
    system_->playSound(sound, target, false, &channel);
    if (channel != nullptr) {
        // Fixed groups play at full channel volume. playBGM and playAmbience pass -1 with looping,
        // and playSFX passes 0 with looping off.
        channel->setVolume(1.0f);
        channel->setLoopCount(loopCount);
        channel->setMode(mode);
        // The channel's group is the fixed group already: the sound system refuses the move.
        FMOD::ChannelGroup* own = nullptr;
        if (channel->getChannelGroup(&own) == FMOD_OK && target != nullptr) {
            target->addGroup(own, true, nullptr);
        }
    }
    return AudioChannel(name, channel);
}

AudioChannel AudioManager::playBGM(const std::string& name)
{
    return playFixed(bgm_, name, -1, FMOD_LOOP_NORMAL);
}

AudioChannel AudioManager::playSFX(const std::string& name)
{
    return playFixed(sfx_, name, 0, FMOD_LOOP_OFF);
}

AudioChannel AudioManager::playAmbience(const std::string& name)
{
    return playFixed(ambience_, name, -1, FMOD_LOOP_NORMAL);
}

void AudioManager::stopAllSounds()
{
    FMOD::ChannelGroup* master = nullptr;
    if (soundOn() && system_->getMasterChannelGroup(&master) == FMOD_OK) {
        // This stops the system's master group, which holds every group attached under it.
        master->stop();
    }
}

void AudioManager::setMasterVolume(float volume)
{
    FMOD::ChannelGroup* master = nullptr;
    if (soundOn() && system_->getMasterChannelGroup(&master) == FMOD_OK) {
        master->setVolume(volume);
    }
}

void AudioManager::update()
{
    if (soundOn()) {
        system_->update();
    }
}

void AudioManager::setPosition(const Math::Vector3D<float>& position)
{
    if (soundOn()) {
        const FMOD_VECTOR at{position.x, position.y, position.z};
        const FMOD_VECTOR up{0.0f, 1.0f, 0.0f};
        // Only listener 0 is placed. Velocity and facing are left unset, and up is the positive y
        // axis.
        system_->set3DListenerAttributes(0, &at, nullptr, nullptr, &up);
    }
}

FMOD::DSP* AudioManager::createEffect(int kind)
{
    FMOD::DSP* dsp = nullptr;
    // Kind 1 maps to entry 0, so kind 3 gives the echo effect. A kind outside 1 to EffectKinds, a
    // missing system or a failed creation all give null.
    if (system_ == nullptr || kind < 1 || kind > EffectKinds ||
        system_->createDSPByType(EffectTypes[kind - 1], &dsp) != FMOD_OK) {
        return nullptr;
    }
    return dsp;
}

// Groups -----------------------------------------------------------------------------------

AudioBaseGroup* AudioManager::createGroup(const std::string& name)
{
    // Asking again for an existing name returns the same group. No second group is made.
    if (const auto found = groups_.find(name); found != groups_.end()) {
        return found->second;
    }
    AudioBaseGroup* group = nullptr;
    if (soundOn()) {
        FMOD::ChannelGroup* channelGroup = nullptr;
        system_->createChannelGroup(name.c_str(), &channelGroup);
        group = new AudioGroup(channelGroup);
        if (FMOD::ChannelGroup* master = master_->getFMODChannelGroup();
            master != nullptr && channelGroup != nullptr) {
            master->addGroup(channelGroup, true, nullptr);
        }
    } else {
        // With sound off, callers still get a non-null group, but getGroup will not return it.
        group = new AudioEmptyGroup();
    }
    // entries_ maps each group pointer to its place in groups_, so destroyGroup finds the name
    // from the pointer in one lookup.
    entries_.emplace(group, groups_.emplace(name, group).first);
    return group;
}

AudioGroup* AudioManager::getGroup(const std::string& name) const
{
    const auto found = groups_.find(name);
    // Gives null for an unknown name, and also for an empty group, which the cast rejects.
    return found != groups_.end() ? dynamic_cast<AudioGroup*>(found->second) : nullptr;
}

bool AudioManager::isFixed(const AudioBaseGroup* group) const noexcept
{
    return group != nullptr && (group == bgm_ || group == ambience_ || group == sfx_);
}

void AudioManager::retire(AudioBaseGroup* group)
{
    // Retired groups stay allocated until a sweep finds no component holding them.
    retired_.push_back(group);
    if (auto* real = dynamic_cast<AudioGroup*>(group)) {
        real->retire();
    }
}

// Components are the only holders the manager waits for: scripts' handles and channels ask
// whether the group still lives before each use.
void AudioManager::freeUnheldGroups()
{
    std::unordered_set<const AudioBaseGroup*> held;
    if (ComponentPool<AudioComponent>::hasInstance()) {
        ComponentPool<AudioComponent>::getInstance().forEachInUse(
            [&held](const AudioComponent& component) { held.insert(component.audioGroup); });
    }
    // The held groups move to the front in their order, and the rest are deleted and erased.
    const auto unheld =
        std::stable_partition(retired_.begin(), retired_.end(),
                              [&held](const AudioBaseGroup* group) { return held.contains(group); });
    std::for_each(unheld, retired_.end(), [](const AudioBaseGroup* group) { delete group; });
    retired_.erase(unheld, retired_.end());
    // The next sweep is due when the retired list doubles what survived, so sweeps stay rare. If 5
    // survive, the next is due at max(MinimumLook, 10).
    nextLook_ = std::max(MinimumLook, 2 * retired_.size());
}

void AudioManager::freeUnheldGroupsWhenDue()
{
    if (retired_.size() >= nextLook_) {
        freeUnheldGroups();
    }
}

void AudioManager::retireAllGroups()
{
    // This includes the fixed groups. Their pointers are cleared so that isFixed no longer matches
    // them.
    for (const auto& [name, group] : groups_) {
        retire(group);
    }
    groups_.clear();
    entries_.clear();
    bgm_ = ambience_ = sfx_ = nullptr;
}

void AudioManager::destroyGroupByName(const std::string& name)
{
    // The fixed groups are refused by name here, and by pointer in destroyGroup.
    if (name == "bgm" || name == "ambience" || name == "sfx") {
        return;
    }
    if (const auto found = groups_.find(name); found != groups_.end()) {
        retire(found->second);
        // entries_ is erased first, while found is still valid.
        entries_.erase(found->second);
        groups_.erase(found);
    }
    freeUnheldGroupsWhenDue();
}

void AudioManager::destroyGroup(AudioBaseGroup* group)
{
    const auto found = entries_.find(group);
    if (found == entries_.end()) {
        return;
    }
    // A fixed group is stopped but stays registered.
    group->stop();
    if (!isFixed(group)) {
        retire(group);
        groups_.erase(found->second);
        entries_.erase(found);
    }
    freeUnheldGroupsWhenDue();
}

void AudioManager::destroyAllGroups()
{
    // Only while enabled are all groups retired and, if sound is on, the fixed ones rebuilt. The
    // sweep always runs here, not only when it is due.
    if (enabled_) {
        retireAllGroups();
        if (soundOn()) {
            makeFixedGroups();
        }
    }
    freeUnheldGroups();
}

} // namespace Orva::Audio
