/*
 * Implements the FMOD channel and group control calls on the engine's own voices and mix groups.
 * withAccess yields FMOD_ERR_INVALID_HANDLE for a handle that no longer refers to live state.
 * withVoice and withGroup narrow that to one kind of handle and answer FMOD_ERR_UNSUPPORTED for
 * the other kind. Scalar settings go through member-pointer helpers, so one template pair serves
 * every field of Controls or Voice. Getters that need an output pointer check it before taking
 * access, so a null pointer gives FMOD_ERR_INVALID_PARAM even on a stale handle.
 */
#include <cmath>
#include <cstdint>

#include "platform/SoundSystem.h"
#include "platform/audio/Effects.h"
#include "platform/audio/Mixer.h"

// The calls on channels and groups: each takes the system's lock through ControlAccess and
// fails on a stale channel before it reads or writes anything.

using Orva::Platform::Audio::ControlAccess;
using Orva::Platform::Audio::Controls;
using Orva::Platform::Audio::Effect;
using Orva::Platform::Audio::MixGroup;
using Orva::Platform::Audio::Voice;

namespace FMOD {

namespace {

// The access object lives until the lambda returns, so everything the lambda reads or writes
// happens within it; the lambda's result is the call's result.
template <class Call> FMOD_RESULT withAccess(ChannelControl& control, Call&& call)
{
    ControlAccess access(control);
    if (!access.live()) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    return call(access);
}

// For handles that stand for one voice; a group handle, whose access has no voice, gets
// FMOD_ERR_UNSUPPORTED and nothing is touched.
template <class Call> FMOD_RESULT withVoice(ChannelControl& control, Call&& call)
{
    return withAccess(control, [&](ControlAccess& access) {
        return access.voice() != nullptr ? call(*access.voice()) : FMOD_ERR_UNSUPPORTED;
    });
}

// For group handles only; a channel handle, whose access has no group, gets FMOD_ERR_UNSUPPORTED.
template <class Call> FMOD_RESULT withGroup(ChannelControl& control, Call&& call)
{
    return withAccess(control, [&](ControlAccess& access) {
        return access.group() != nullptr ? call(*access.group()) : FMOD_ERR_UNSUPPORTED;
    });
}

// Controls belongs to both voices and groups, so setters built on this work on either kind of
// handle; the field is chosen by member pointer, e.g. &Controls::volume.
template <class T> FMOD_RESULT setControl(ChannelControl& control, T Controls::*field, T value)
{
    return withAccess(control, [&](ControlAccess& access) {
        access.controls().*field = value;
        return FMOD_OK;
    });
}

// The null check comes first, and nothing is written to the output when the handle fails.
template <class T> FMOD_RESULT getControl(ChannelControl& control, T Controls::*field, T* value)
{
    if (value == nullptr) {
        return FMOD_ERR_INVALID_PARAM;
    }
    return withAccess(control, [&](ControlAccess& access) {
        *value = access.controls().*field;
        return FMOD_OK;
    });
}

// For fields only a voice has, such as mode, loopsLeft and frequency.
template <class T> FMOD_RESULT setVoice(ChannelControl& control, T Voice::*field, T value)
{
    return withVoice(control, [&](Voice& voice) {
        voice.*field = value;
        return FMOD_OK;
    });
}

template <class T> FMOD_RESULT getVoice(ChannelControl& control, T Voice::*field, T* value)
{
    if (value == nullptr) {
        return FMOD_ERR_INVALID_PARAM;
    }
    return withVoice(control, [&](Voice& voice) {
        *value = voice.*field;
        return FMOD_OK;
    });
}

} // namespace

// NaN and infinities are refused; any finite value, negative or above one included, is stored as
// given.
FMOD_RESULT ChannelControl::setVolume(float volume)
{
    return std::isfinite(volume) ? setControl(*this, &Controls::volume, volume) : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT ChannelControl::getVolume(float* volume)
{
    return getControl(*this, &Controls::volume, volume);
}

// Finite values only; a negative pitch is stored, and renderVoice then clamps the resulting step
// to zero, so the voice stands still.
FMOD_RESULT ChannelControl::setPitch(float pitch)
{
    return std::isfinite(pitch) ? setControl(*this, &Controls::pitch, pitch) : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT ChannelControl::getPitch(float* pitch)
{
    return getControl(*this, &Controls::pitch, pitch);
}

// NaN is refused, but infinities are clamped like any other value: 3.0 becomes 1.0 and minus
// infinity becomes -1.0.
FMOD_RESULT ChannelControl::setPan(float pan)
{
    if (std::isnan(pan)) {
        return FMOD_ERR_INVALID_PARAM;
    }
    return setControl(*this, &Controls::pan, std::fmin(std::fmax(pan, -1.0f), 1.0f));
}

FMOD_RESULT ChannelControl::setMute(bool mute)
{
    return setControl(*this, &Controls::mute, mute);
}

FMOD_RESULT ChannelControl::getMute(bool* mute)
{
    return getControl(*this, &Controls::mute, mute);
}

FMOD_RESULT ChannelControl::setPaused(bool paused)
{
    return setControl(*this, &Controls::paused, paused);
}

FMOD_RESULT ChannelControl::getPaused(bool* paused)
{
    return getControl(*this, &Controls::paused, paused);
}

// A voice answers for itself; a group answers whether any playing voice sits in it or in a group
// below it.
FMOD_RESULT ChannelControl::isPlaying(bool* playing)
{
    if (playing == nullptr) {
        return FMOD_ERR_INVALID_PARAM;
    }
    return withAccess(*this, [&](ControlAccess& access) {
        *playing = access.voice() != nullptr ? access.voice()->playing()
                                             : access.mixer().anyPlaying(*access.group());
        return FMOD_OK;
    });
}

// A voice is freed at once, which bumps its generation so this handle goes stale; a group frees
// every busy voice in its subtree but stays in place itself.
FMOD_RESULT ChannelControl::stop()
{
    return withAccess(*this, [&](ControlAccess& access) {
        if (access.voice() != nullptr) {
            access.mixer().free(*access.voice());
        } else {
            access.mixer().stop(*access.group());
        }
        return FMOD_OK;
    });
}

// Only the value loopMode returns is stored; when it returns zero the call fails and the voice
// keeps its mode.
FMOD_RESULT ChannelControl::setMode(FMOD_MODE mode)
{
    const FMOD_MODE loop = Orva::Platform::Audio::loopMode(mode);
    return loop != 0 ? setVoice(*this, &Voice::mode, loop) : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT ChannelControl::getMode(FMOD_MODE* mode)
{
    return getVoice(*this, &Voice::mode, mode);
}

// A null position or velocity leaves that vector as it was; reserved must be null.
FMOD_RESULT ChannelControl::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                            const FMOD_VECTOR* reserved)
{
    if (reserved != nullptr) {
        return FMOD_ERR_INVALID_PARAM;
    }
    return withAccess(*this, [&](ControlAccess& access) {
        Controls& controls = access.controls();
        if (position != nullptr) {
            controls.position = *position;
        }
        if (velocity != nullptr) {
            controls.velocity = *velocity;
        }
        return FMOD_OK;
    });
}

FMOD_RESULT ChannelControl::get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity)
{
    return withAccess(*this, [&](ControlAccess& access) {
        const Controls& controls = access.controls();
        if (position != nullptr) {
            *position = controls.position;
        }
        if (velocity != nullptr) {
            *velocity = controls.velocity;
        }
        return FMOD_OK;
    });
}

// A group has a single effect slot, so only index 0 is valid; inside the group access *dsp is
// cleared first, so a failure there leaves it null.
FMOD_RESULT ChannelControl::getDSP(int index, DSP** dsp)
{
    if (dsp == nullptr) {
        return FMOD_ERR_INVALID_PARAM;
    }
    return withGroup(*this, [&](MixGroup& group) {
        *dsp = nullptr;
        if (index != 0) {
            return FMOD_ERR_INVALID_PARAM;
        }
        if (group.effect == nullptr) {
            return FMOD_ERR_DSP_NOTFOUND;
        }
        *dsp = group.effect;
        return FMOD_OK;
    });
}

// A null dsp at index 0 succeeds and does nothing. The effect must belong to this group's mixer,
// and neither it nor the slot may be occupied, so an effect sits in one slot at most and replacing
// one needs removeDSP first.
FMOD_RESULT ChannelControl::addDSP(int index, DSP* dsp)
{
    return withGroup(*this, [&](MixGroup& group) {
        if (index != 0) {
            return FMOD_ERR_INVALID_PARAM;
        }
        if (dsp == nullptr) {
            return FMOD_OK;
        }
        Effect& effect = static_cast<Effect&>(*dsp);
        if (&effect.mixer != &group.mixer) {
            return FMOD_ERR_INVALID_PARAM;
        }
        if (effect.slot != nullptr || group.effect != nullptr) {
            return FMOD_ERR_DSP_INUSE;
        }
        group.mixer.setEffect(group, &effect);
        return FMOD_OK;
    });
}

// Only the effect now in the slot can be removed; setEffect clears its slot back-pointer and
// lowers the group's activity.
FMOD_RESULT ChannelControl::removeDSP(DSP* dsp)
{
    if (dsp == nullptr) {
        return FMOD_ERR_INVALID_PARAM;
    }
    return withGroup(*this, [&](MixGroup& group) {
        if (group.effect != dsp) {
            return FMOD_ERR_DSP_NOTFOUND;
        }
        group.mixer.setEffect(group, nullptr);
        return FMOD_OK;
    });
}

// -1 is the lowest count accepted; with FMOD_LOOP_NORMAL, Voice::wrap treats any negative count as
// endless looping.
FMOD_RESULT Channel::setLoopCount(int loopCount)
{
    return loopCount >= -1 ? setVoice(*this, &Voice::loopsLeft, loopCount) : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT Channel::getLoopCount(int* loopCount)
{
    return getVoice(*this, &Voice::loopsLeft, loopCount);
}

FMOD_RESULT Channel::setFrequency(float frequency)
{
    return std::isfinite(frequency) ? setVoice(*this, &Voice::frequency, frequency) : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    return getVoice(*this, &Voice::frequency, frequency);
}

// Milliseconds convert to frames at the sound's own rate in 64 bits: 1500 ms at 44100 Hz gives
// 66150. A frame at or past the end is refused; a valid one also clears ended, so a finished voice
// that has not yet been freed plays again.
FMOD_RESULT Channel::setPosition(unsigned int position, FMOD_TIMEUNIT unit)
{
    if (unit != FMOD_TIMEUNIT_MS && unit != FMOD_TIMEUNIT_PCM) {
        return FMOD_ERR_UNSUPPORTED;
    }
    return withVoice(*this, [&](Voice& voice) {
        const std::uint64_t frame =
            unit == FMOD_TIMEUNIT_PCM
                ? position
                : std::uint64_t{position} * static_cast<std::uint64_t>(voice.sound->rate) / 1000;
        if (frame >= voice.sound->frames) {
            return FMOD_ERR_INVALID_POSITION;
        }
        voice.position = static_cast<double>(frame);
        voice.ended = false;
        return FMOD_OK;
    });
}

// The fractional read position is floored: frame 66160.0 at 44100 Hz reads as 1500 ms, being
// 1500.2 before flooring.
FMOD_RESULT Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT unit)
{
    if (position == nullptr) {
        return FMOD_ERR_INVALID_PARAM;
    }
    if (unit != FMOD_TIMEUNIT_MS && unit != FMOD_TIMEUNIT_PCM) {
        return FMOD_ERR_UNSUPPORTED;
    }
    return withVoice(*this, [&](Voice& voice) {
        const double scale = unit == FMOD_TIMEUNIT_PCM ? 1.0 : 1000.0 / voice.sound->rate;
        *position = static_cast<unsigned int>(std::floor(voice.position * scale));
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** group)
{
    if (group == nullptr) {
        return FMOD_ERR_INVALID_PARAM;
    }
    return withVoice(*this, [&](Voice& voice) {
        *group = voice.group;
        return FMOD_OK;
    });
}

// propagateDSPClock is ignored, and a connection pointer given is nulled even when the call fails.
FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* child, bool /*propagateDSPClock*/,
                                   DSPConnection** connection)
{
    if (connection != nullptr) {
        *connection = nullptr;
    }
    if (child == nullptr) {
        return FMOD_ERR_INVALID_PARAM;
    }
    return withGroup(*this, [&](MixGroup& group) {
        MixGroup& moved = static_cast<MixGroup&>(*child);
        // A group from another mixer is refused; the root can never be placed under another group.
        if (&moved.mixer != &group.mixer) {
            return FMOD_ERR_INVALID_PARAM;
        }
        // A cycle would make the mix recurse forever.
        if (&moved == group.mixer.root || group.isOrIsBelow(moved)) {
            return FMOD_ERR_GROUP_CYCLE;
        }
        // Adding a child to its own parent again does nothing, keeping its place among its
        // siblings; attach would move it to the end.
        if (moved.parent != &group) {
            group.mixer.attach(moved, group);
        }
        return FMOD_OK;
    });
}

// The root was never attached, so it answers null.
FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    if (parent == nullptr) {
        return FMOD_ERR_INVALID_PARAM;
    }
    return withGroup(*this, [&](MixGroup& group) {
        *parent = group.parent;
        return FMOD_OK;
    });
}

// The root cannot be released; any other group hands its voices and children to the root and its
// MixGroup object is destroyed, so the handle must not be used afterwards.
FMOD_RESULT ChannelGroup::release()
{
    return withGroup(*this, [&](MixGroup& group) {
        if (&group == group.mixer.root) {
            return FMOD_ERR_INVALID_PARAM;
        }
        group.mixer.release(group);
        return FMOD_OK;
    });
}

} // namespace FMOD
