/*
 * Mixes the voices of a tree of groups into clamped stereo float blocks, and keeps the voices,
 * channel tickets, groups, sounds and effects that the control calls act on. mix renders the root
 * under the lock in blocks of at most BlockFrames; mixGroup recurses over a group's voices and
 * active children, sums them into the group's submix, then applies its effect and gains. Each
 * group counts what keeps it mixing, and only a group with a nonzero count holds a submix and sits
 * in its parent's active list. Channel handles are tickets holding a voice index and generation,
 * so freeing a voice makes its tickets stale.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/Effects.h"

namespace Orva::Platform::Audio {

namespace {

// 2^32, the scale of the 32.32 fixed-point read position below; FixedFraction turns the low 32
// bits back into a fraction in [0, 1).
constexpr double FixedOne = 4294967296.0;
constexpr float FixedFraction = 1.0f / 4294967296.0f;

// Reads the sound at the voice's position with linear interpolation, `Channels` per frame,
// and adds it at the given gains. Past the last frame the next one is silence, or the first
// frame when another pass follows.
template <int Channels>
void addFrames(Voice& voice, float* out, std::size_t frameCount, double step, float left, float right)
{
    const float* pcm = voice.sound->samples.data();
    const std::size_t frames = voice.sound->frames;
    const double length = static_cast<double>(frames);
    // Interpolates each channel between now and next. For mono, Channels - 1 is 0, so sample[0]
    // feeds both sides; a null next is silence, so the last frame fades toward zero.
    const auto add = [&](std::size_t i, const float* now, const float* next, float fraction) {
        float sample[2];
        for (int c = 0; c < Channels; ++c) {
            const float following = next != nullptr ? next[c] : 0.0f;
            sample[c] = now[c] + (following - now[c]) * fraction;
        }
        out[2 * i] += sample[0] * left;
        out[2 * i + 1] += sample[Channels - 1] * right;
    };

    double position = voice.position;
    std::size_t i = 0;
    while (i < frameCount) {
        // wrap either brings the position back into the sound or marks the voice ended; an ended
        // voice leaves the rest of the block untouched.
        if (position >= length) {
            voice.position = position;
            voice.wrap();
            if (voice.ended) {
                return;
            }
            position = voice.position;
        }
        // The frames whose both neighbours lie inside the sound, less one against rounding, go
        // without checks; the index is clamped all the same.
        std::size_t run = 0;
        // Example: length 100, position 10.0, step 1.5 gives ceil(89 / 1.5) - 1 = 59 frames, the
        // last read at 97.0, so index + 1 stays inside. A zero step takes the rest of the block in
        // one run.
        if (position < length - 1.0) {
            run = frameCount - i;
            if (step > 0.0) {
                run = std::min(run, static_cast<std::size_t>(
                                        std::max(0.0, std::ceil((length - 1.0 - position) / step) - 1.0)));
            }
        }
        if (run > 0) {
            // 32.32 fixed point: an integer add per frame instead of a chain of conversions.
            auto at = static_cast<std::uint64_t>(position * FixedOne);
            const auto stride = static_cast<std::uint64_t>(std::llround(step * FixedOne));
            for (const std::size_t last = i + run; i < last; ++i) {
                // frames - 2 cannot underflow here: a run needs the position below length - 1,
                // which needs at least two frames.
                const std::size_t index = std::min(static_cast<std::size_t>(at >> 32), frames - 2);
                const float* now = pcm + index * Channels;
                add(i, now, now + Channels,
                    static_cast<float>(static_cast<std::uint32_t>(at)) * FixedFraction);
                at += stride;
            }
            // The fixed-point sum is carried back, so the next pass continues from its rounding
            // rather than from an exact double sum.
            position = static_cast<double>(at) / FixedOne;
        }
        // One frame near the end, read with the checks the fast path skips.
        if (run == 0) {
            const auto index = static_cast<std::size_t>(position);
            const float* now = pcm + index * Channels;
            const float* next = index + 1 < frames ? now + Channels : (voice.passesLeft() ? pcm : nullptr);
            add(i++, now, next, static_cast<float>(position - static_cast<double>(index)));
            position += step;
        }
    }
    voice.position = position;
    voice.wrap();
}

// Adds one voice over `frameCount` frames into `out`, or only moves it on when `out` is null.
void renderVoice(Voice& voice, float* out, std::size_t frameCount, double pitch)
{
    // Frequency over the output rate, scaled by the group pitch chain and the voice's own pitch: a
    // sound whose frequency equals AudioOutputRate moves one frame per output frame at pitch 1. A
    // negative product stops the voice rather than reversing it.
    const double step =
        std::max(0.0, static_cast<double>(voice.frequency) * pitch * voice.controls.pitch / AudioOutputRate);
    // A muted voice or an inaudible group still moves on and wraps, so timing and loop counts keep
    // going in silence.
    if (out == nullptr) {
        voice.position += step * static_cast<double>(frameCount);
        voice.wrap();
        return;
    }
    const float left = voice.controls.leftGain();
    const float right = voice.controls.rightGain();
    if (voice.sound->channels == 1) {
        addFrames<1>(voice, out, frameCount, step, left, right);
    } else {
        addFrames<2>(voice, out, frameCount, step, left, right);
    }
}

} // namespace

// An endless normal loop takes the remainder in one step: position 250 in a 100-frame sound
// becomes 50. Counted loops subtract one length per pass, spending loopsLeft, until the position
// fits or no pass remains.
void Voice::wrap() noexcept
{
    const double length = static_cast<double>(sound->frames);
    if (position < length) {
        return;
    }
    if (mode == FMOD_LOOP_NORMAL && loopsLeft < 0) {
        position = std::fmod(position, length);
        return;
    }
    while (position >= length) {
        if (!passesLeft()) {
            ended = true;
            return;
        }
        --loopsLeft;
        position -= length;
    }
}

// Samples are interleaved, so 2000 floats in two channels make 1000 frames.
SampleData::SampleData(Mixer& owner, CountedVector<float> pcm, int channelCount, int sampleRate,
                       FMOD_MODE loopMode)
    : mixer(owner), samples(std::move(pcm)), channels(channelCount), rate(sampleRate),
      frames(samples.size() / static_cast<std::size_t>(channelCount)), mode(loopMode)
{
}

Voice* ChannelTicket::liveVoice()
{
    return mixer->voiceOf(*this);
}

MixGroup::MixGroup(Mixer& owner) : mixer(owner) {}

// Walks up the parent chain from this group, so a group counts as below itself.
bool MixGroup::isOrIsBelow(const MixGroup& group) const noexcept
{
    for (const MixGroup* g = this; g != nullptr; g = g->parent) {
        if (g == &group) {
            return true;
        }
    }
    return false;
}

namespace {

// The mixer owns its groups, sounds and effects in vectors where each knows its place, so
// dropping one swaps the last into its place instead of searching and shifting.
template <class T> T& own(CountedVector<std::unique_ptr<T>>& owned, std::unique_ptr<T> item)
{
    item->place = owned.size();
    return *owned.emplace_back(std::move(item));
}

// The last element takes the freed place. Setting its place before the swap also covers the item
// being last, when the swap does nothing and the pop destroys it.
template <class T> void disown(CountedVector<std::unique_ptr<T>>& owned, T& item) noexcept
{
    const std::size_t place = item.place;
    owned.back()->place = place;
    std::swap(owned[place], owned.back());
    owned.pop_back();
}

} // namespace

Mixer::Mixer(AudioOutput& out, std::unique_ptr<AudioOutput> ownOutput)
    : output(out), ownOutput_(std::move(ownOutput))
{
    // The root is made while root is still null, so addGroup does not attach it to itself. Its
    // extra raise keeps it active for good, so its submix always exists.
    root = &addGroup();
    raiseActivity(*root);
}

Mixer::~Mixer()
{
    if (outputOpen) {
        output.close();
    }
}

// Each voice gets TicketsPerVoice tickets, used in a ring; every ticket points back here so
// liveVoice can check it.
FMOD_RESULT Mixer::initialise(int voiceCount)
{
    if (initialised()) {
        return FMOD_ERR_INITIALIZED;
    }
    if (voiceCount < 1 || voiceCount > MaxVoices) {
        return FMOD_ERR_INVALID_PARAM;
    }
    voices_.resize(static_cast<std::size_t>(voiceCount));
    tickets_ = CountedVector<ChannelTicket>(voices_.size() * TicketsPerVoice);
    for (ChannelTicket& ticket : tickets_) {
        ticket.mixer = this;
    }
    lastUpdate_ = std::chrono::steady_clock::now();
    return FMOD_OK;
}

Voice& Mixer::voiceForPlay() noexcept
{
    // Free voices first, then ended ones, then the oldest that does not loop, then the oldest.
    const auto rank = [](const Voice& voice) {
        // min_element over all voices always returns one, provided initialise has made the list
        // non-empty.
        const int kind = !voice.busy() ? 0 : voice.ended ? 1 : voice.mode == FMOD_LOOP_NORMAL ? 3 : 2;
        return std::pair(kind, voice.startOrder);
    };
    return *std::min_element(voices_.begin(), voices_.end(),
                             [&](const Voice& a, const Voice& b) { return rank(a) < rank(b); });
}

// A stolen voice is freed first, which bumps its generation so tickets for its old sound go stale;
// the new ticket records the current generation.
FMOD::Channel* Mixer::play(SampleData& sound, MixGroup& group, bool paused)
{
    Voice& voice = voiceForPlay();
    if (voice.busy()) {
        free(voice);
    }
    bind(voice, group);
    voice.sound = &sound;
    voice.controls = Controls{};
    voice.controls.paused = paused;
    voice.position = 0.0;
    voice.frequency = static_cast<float>(sound.rate);
    voice.mode = sound.mode;
    voice.loopsLeft = sound.loopCount;
    voice.ended = false;
    voice.startOrder = plays_++;

    // The ring wraps, so the ticket handed out voices × TicketsPerVoice plays earlier now names
    // this play.
    ChannelTicket& ticket = tickets_[nextTicket_];
    nextTicket_ = (nextTicket_ + 1) % tickets_.size();
    ticket.voice = static_cast<std::uint32_t>(&voice - voices_.data());
    ticket.generation = voice.generation;
    return &ticket;
}

// A ticket is live only while its voice is busy and has not been freed since the ticket was made.
Voice* Mixer::voiceOf(const ChannelTicket& ticket) noexcept
{
    Voice& voice = voices_[ticket.voice];
    return voice.busy() && voice.generation == ticket.generation ? &voice : nullptr;
}

// The generation bump is what makes every ticket for this play stale.
void Mixer::free(Voice& voice) noexcept
{
    if (voice.group != nullptr) {
        unbind(voice);
    }
    voice.sound = nullptr;
    voice.ended = false;
    ++voice.generation;
}

bool Mixer::anyPlaying(const MixGroup& group) const noexcept
{
    // Nothing busy below an idle group.
    return group.active() && std::any_of(voices_.begin(), voices_.end(), [&](const Voice& voice) {
               return voice.playing() && voice.group->isOrIsBelow(group);
           });
}

// Frees every busy voice in the subtree; the groups themselves stay.
void Mixer::stop(const MixGroup& group) noexcept
{
    for (Voice& voice : voices_) {
        if (voice.busy() && voice.group->isOrIsBelow(group)) {
            free(voice);
        }
    }
}

// Every new group starts under the root.
MixGroup& Mixer::addGroup()
{
    MixGroup& group = own(groups_, std::make_unique<MixGroup>(*this));
    if (root != nullptr) {
        attach(group, *root);
    }
    return group;
}

// Detaching first lets attach move a group. It is appended as last child with a fresh attachOrder,
// and an active group adds one to its new parent's activity.
void Mixer::attach(MixGroup& group, MixGroup& parent)
{
    detach(group);
    group.parent = &parent;
    group.previous_ = parent.lastChild_;
    (parent.lastChild_ != nullptr ? parent.lastChild_->next_ : parent.firstChild_) = &group;
    parent.lastChild_ = &group;
    group.attachOrder_ = attaches_++;
    if (group.active()) {
        // Attached last, so it follows every active child.
        parent.activeChildren_.push_back(&group);
        raiseActivity(parent);
    }
}

// An inactive group was never counted in its parent's activity, so only an active one lowers it.
void Mixer::detach(MixGroup& group) noexcept
{
    MixGroup* parent = group.parent;
    if (parent == nullptr) {
        return;
    }
    if (group.active()) {
        std::erase(parent->activeChildren_, &group);
        lowerActivity(*parent);
    }
    (group.previous_ != nullptr ? group.previous_->next_ : parent->firstChild_) = group.next_;
    (group.next_ != nullptr ? group.next_->previous_ : parent->lastChild_) = group.previous_;
    group.previous_ = group.next_ = nullptr;
    group.parent = nullptr;
}

// Activity counts the group's voices, its effect and each active child. Only the step from 0 to 1
// allocates the interleaved stereo submix, files the group among its parent's active children by
// attachOrder and raises the parent in turn.
void Mixer::raiseActivity(MixGroup& group)
{
    if (group.activity_++ > 0) {
        return;
    }
    group.submix.resize(2 * BlockFrames);
    if (MixGroup* parent = group.parent) {
        auto& active = parent->activeChildren_;
        const auto later =
            std::upper_bound(active.begin(), active.end(), &group, [](const MixGroup* a, const MixGroup* b) {
                return a->attachOrder_ < b->attachOrder_;
            });
        active.insert(later, &group);
        raiseActivity(*parent);
    }
}

// The step from 1 to 0 swaps with an empty vector to release the buffer's memory, leaves the
// parent's active list and lowers the parent in turn.
void Mixer::lowerActivity(MixGroup& group) noexcept
{
    if (--group.activity_ > 0) {
        return;
    }
    CountedVector<float>().swap(group.submix);
    if (MixGroup* parent = group.parent) {
        std::erase(parent->activeChildren_, &group);
        lowerActivity(*parent);
    }
}

// A group keeps its voice indices sorted, which fixes the order mixGroup adds them in.
void Mixer::bind(Voice& voice, MixGroup& group)
{
    const auto index = static_cast<std::uint32_t>(&voice - voices_.data());
    auto& filed = group.voices_;
    filed.insert(std::upper_bound(filed.begin(), filed.end(), index), index);
    voice.group = &group;
    raiseActivity(group);
}

void Mixer::unbind(Voice& voice) noexcept
{
    MixGroup& group = *voice.group;
    const auto index = static_cast<std::uint32_t>(&voice - voices_.data());
    auto& filed = group.voices_;
    filed.erase(std::lower_bound(filed.begin(), filed.end(), index));
    voice.group = nullptr;
    lowerActivity(group);
}

void Mixer::setEffect(MixGroup& group, Effect* effect)
{
    if (group.effect != nullptr) {
        group.effect->slot = nullptr;
        group.effect = nullptr;
        lowerActivity(group);
    }
    if (effect != nullptr) {
        group.effect = effect;
        effect->slot = &group;
        raiseActivity(group);
    }
}

// Once the voices, children and effect are gone, the group's activity is zero; detach then leaves
// the parent and disown destroys the group.
void Mixer::release(MixGroup& group)
{
    // Its voices go on in the root and its children follow the root's, in their order.
    while (!group.voices_.empty()) {
        Voice& voice = voices_[group.voices_.back()];
        unbind(voice);
        bind(voice, *root);
    }
    while (group.firstChild_ != nullptr) {
        attach(*group.firstChild_, *root);
    }
    setEffect(group, nullptr);
    detach(group);
    disown(groups_, group);
}

// Every voice playing the sound is freed first, so none reads its samples once it is destroyed.
void Mixer::release(SampleData& sound)
{
    for (Voice& voice : voices_) {
        if (voice.sound == &sound) {
            free(voice);
        }
    }
    disown(sounds_, sound);
}

// Emptying the slot first lowers that group's activity and clears the back-pointer before the
// effect is destroyed.
void Mixer::release(Effect& effect)
{
    if (effect.slot != nullptr) {
        setEffect(*effect.slot, nullptr);
    }
    disown(effects_, effect);
}

Effect& Mixer::adopt(std::unique_ptr<Effect> effect)
{
    return own(effects_, std::move(effect));
}

SampleData& Mixer::adopt(std::unique_ptr<SampleData> sound)
{
    return own(sounds_, std::move(sound));
}

// With no output open, voices are moved on by wall time instead of by mix. Ended voices are freed
// here, which makes their tickets stale.
void Mixer::update()
{
    if (!initialised()) {
        return;
    }
    if (!outputOpen) {
        advanceByWallTime();
    }
    for (Voice& voice : voices_) {
        if (voice.busy() && voice.ended) {
            free(voice);
        }
    }
}

// Elapsed seconds times the output rate accumulate; the whole frames are mixed without sound and
// the fraction carries to the next update, so frequent short updates lose no time to rounding.
void Mixer::advanceByWallTime()
{
    const auto now = std::chrono::steady_clock::now();
    pendingFrames_ += std::chrono::duration<double>(now - lastUpdate_).count() * AudioOutputRate;
    lastUpdate_ = now;
    const double whole = std::floor(pendingFrames_);
    pendingFrames_ -= whole;
    if (whole > 0.0) {
        mixGroup(*root, static_cast<std::size_t>(whole), 1.0, false);
    }
}

// Blocks are at most BlockFrames, the size of every submix. Output is clamped to [-1, 1]; a paused
// or muted root gives silence.
void Mixer::mix(float* frames, std::size_t frameCount)
{
    std::lock_guard<std::mutex> guard(lock);
    while (frameCount > 0) {
        const std::size_t count = std::min(frameCount, BlockFrames);
        const float* submix = mixGroup(*root, count, 1.0, true) ? root->submix.data() : nullptr;
        for (std::size_t i = 0; i < 2 * count; ++i) {
            frames[i] = submix != nullptr ? std::max(-1.0f, std::min(submix[i], 1.0f)) : 0.0f; // NaN: -1
        }
        frames += 2 * count;
        frameCount -= count;
    }
}

// Returns true only when the submix was filled. A paused group skips its whole subtree, whose
// voices do not move on; a muted or inaudible one still moves them on without sound. Pitch
// multiplies down the tree.
bool Mixer::mixGroup(MixGroup& group, std::size_t frameCount, double pitch, bool audible)
{
    const Controls& controls = group.controls;
    if (controls.paused) {
        return false;
    }
    pitch *= controls.pitch;
    float* out = audible && !controls.mute ? group.submix.data() : nullptr;
    if (out != nullptr) {
        std::fill_n(out, 2 * frameCount, 0.0f);
    }

    // Voices in index order, then active children in the order attached: the order of the
    // floating-point sums.
    for (const std::uint32_t index : group.voices_) {
        Voice& voice = voices_[index];
        if (voice.playing() && !voice.controls.paused) {
            renderVoice(voice, voice.controls.mute ? nullptr : out, frameCount, pitch);
        }
    }
    for (MixGroup* child : group.activeChildren_) {
        // A child is audible only when this group is, and is summed only when it filled its
        // submix.
        if (mixGroup(*child, frameCount, pitch, out != nullptr)) {
            const float* in = child->submix.data();
            for (std::size_t i = 0; i < 2 * frameCount; ++i) {
                out[i] += in[i];
            }
        }
    }
    if (out == nullptr) {
        return false;
    }

    // The effect works on the summed submix before the group's gains; an effect that is not active
    // is bypassed.
    if (group.effect != nullptr && group.effect->active) {
        group.effect->process(out, frameCount);
    }
    const float left = controls.leftGain();
    const float right = controls.rightGain();
    // Unity gains skip the loop.
    if (left != 1.0f || right != 1.0f) {
        for (std::size_t i = 0; i < frameCount; ++i) {
            out[2 * i] *= left;
            out[2 * i + 1] *= right;
        }
    }
    return true;
}

} // namespace Orva::Platform::Audio
