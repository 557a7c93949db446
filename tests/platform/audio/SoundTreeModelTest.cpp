/*
 * Drives random changes to a tree of channel groups through FMOD and mirrors each one in Model,
 * then checks that three rendered samples all equal the model's clamped mix. Model keeps parent
 * links, ordered child lists, a fixed pool of voices and each sound's constant level, and its sum
 * walks the tree recursively from the root. Every step draws a live group and a voice, applies one
 * random change to both sides, and asserts, so a failure names the first step where the two
 * diverged.
 */
#include <random>
#include <utility>

#include "SoundFixture.h"

// Random making, moving and releasing of groups, sounds and channels, each step rendered against
// a plain model: children in vectors in the order attached, every group summed (idle ones too),
// voices in index order before children, at levels where another order gives another float.

namespace {

struct ModelGroup
{
    FMOD::ChannelGroup* handle = nullptr;
    int parent = -1; // -1 for the root and for released groups
    std::vector<int> children;
    float volume = 1.0f;
    bool mute = false;
};

struct ModelVoice
{
    FMOD::Channel* channel = nullptr; // null while free
    std::uint64_t startOrder = 0;
    int group = 0, sound = 0;
    float volume = 1.0f;
};

struct Model
{
    std::vector<ModelGroup> groups;
    std::vector<ModelVoice> voices = std::vector<ModelVoice>(36);
    std::vector<float> levels; // each sound's constant sample
    std::uint64_t plays = 0;

    // True when above is group itself or one of its ancestors; a parent of -1 ends the walk. With
    // 0 → 1 → 2, isOrIsBelow(2, 1) visits 2, then 1, and returns true; isOrIsBelow(1, 2) visits 1,
    // 0, -1 and returns false.
    bool isOrIsBelow(int group, int above) const
    {
        while (group != -1 && group != above)
            group = groups[size_t(group)].parent;
        return group == above;
    }
    void detach(int group)
    {
        ModelGroup& g = groups[size_t(group)];
        if (g.parent != -1)
            std::erase(groups[size_t(g.parent)].children, group);
        g.parent = -1;
    }
    // Detaching first means a re-attached group lands at the end of the new parent's list, which
    // changes the summing order.
    void attach(int group, int parent)
    {
        detach(group);
        groups[size_t(parent)].children.push_back(group);
        groups[size_t(group)].parent = parent;
    }
    // Free voices first, then the oldest; every voice here loops.
    ModelVoice& voiceForPlay()
    {
        // Pairs compare the in-use flag first, so any free voice beats a playing one; within
        // either kind the lowest startOrder wins, which picks the oldest playing voice once all 36
        // are busy.
        return *std::min_element(voices.begin(), voices.end(), [](const ModelVoice& a, const ModelVoice& b) {
            return std::pair(a.channel != nullptr, a.startOrder) <
                   std::pair(b.channel != nullptr, b.startOrder);
        });
    }
    // Adds this group's voices in index order, then each unmuted child's sum in attachment order,
    // and scales the total by the group's volume; the root's own mute is never read.
    float sum(int group) const
    {
        float out = 0.0f;
        for (const ModelVoice& v : voices)
            out += v.channel != nullptr && v.group == group ? levels[size_t(v.sound)] * v.volume : 0.0f;
        for (const int child : groups[size_t(group)].children)
            if (!groups[size_t(child)].mute)
                out += sum(child);
        return out * groups[size_t(group)].volume;
    }
};

TEST_F(RenderedSystem, RandomGroupTreesMixInAPlainModelsOrder)
{
    constexpr float Levels[] = {0.5f, -0.5f, 0.25f, 1e-7f, -3e-8f, 0.1f, 0.7f, -0.3f, 0.003f};
    constexpr float Volumes[] = {1.0f, 0.5f, 0.3f, 0.9f, 0.1f, 0.77f};
    // A fixed seed keeps the 3000 steps reproducible, so a reported step number can be replayed.
    std::mt19937 random(50);
    const auto pick = [&](size_t count) { return size_t(random() % count); };
    Model model;
    // Index 0 stands for the fixture's root group; the test never releases or mutes it.
    model.groups.emplace_back().handle = root;
    const auto makeSound = [&](float level) {
        return load(SoundFiles::encodeFloats(std::vector<float>(64, level)),
                    FMOD_OPENMEMORY | FMOD_LOOP_NORMAL);
    };
    std::vector<FMOD::Sound*> sounds;
    for (const float level : Levels) {
        model.levels.push_back(level);
        sounds.push_back(makeSound(level));
    }
    // Retries until it hits the root or a group that still has a parent; released groups keep
    // their slot with parent -1, so indices never shift.
    const auto liveGroup = [&] {
        for (;;)
            if (const int g = int(pick(model.groups.size())); g == 0 || model.groups[size_t(g)].parent != -1)
                return g;
    };

    for (int step = 0; step < 3000; ++step) {
        const int g = liveGroup();
        ModelGroup& group = model.groups[size_t(g)];
        // Drawn every step even when unused, so the random sequence does not depend on which
        // branch ran.
        ModelVoice& someVoice = model.voices[pick(model.voices.size())];
        switch (pick(9)) {
        case 0:
        case 1:
            // The right side of the assignment is evaluated first, so group.handle is read before
            // emplace_back can reallocate the vector that group refers to.
            model.groups.emplace_back().handle = this->group(group.handle);
            model.attach(int(model.groups.size()) - 1, g);
            break;
        case 2: {
            const int moved = liveGroup();
            const FMOD_RESULT result =
                group.handle->addGroup(model.groups[size_t(moved)].handle, true, nullptr);
            // Adding the root, adding g to itself, or adding an ancestor of g under g must give a
            // cycle error; anything else must succeed.
            ASSERT_EQ(result, moved == 0 || model.isOrIsBelow(g, moved) ? FMOD_ERR_GROUP_CYCLE : FMOD_OK);
            // A group already under g keeps its place in the child list, so the model re-attaches
            // only when the parent changes.
            if (result == FMOD_OK && model.groups[size_t(moved)].parent != g)
                model.attach(moved, g);
            break;
        }
        case 3:
            if (g != 0) {
                group.handle->release();
                // The model moves the released group's voices to the root and appends its children
                // to the root's list in their order.
                for (ModelVoice& voice : model.voices)
                    voice.group = voice.group == g ? 0 : voice.group;
                while (!group.children.empty())
                    model.attach(group.children.front(), 0);
                model.detach(g);
            }
            break;
        case 4:
        case 5: {
            const size_t s = pick(sounds.size());
            ModelVoice& voice = model.voiceForPlay();
            // Each play takes the next startOrder at full volume, so voiceForPlay later reuses the
            // oldest one first.
            voice = {play(sounds[s], group.handle), model.plays++, g, int(s), 1.0f};
            break;
        }
        case 6:
            ASSERT_TRUE(someVoice.channel == nullptr ||
                        std::exchange(someVoice.channel, nullptr)->stop() == FMOD_OK);
            break;
        case 7:
            // Mute is only toggled on non-root groups because sum never reads the root's mute.
            if (pick(2) == 0 && someVoice.channel != nullptr) {
                someVoice.volume = Volumes[pick(std::size(Volumes))];
                someVoice.channel->setVolume(someVoice.volume);
            } else if (pick(3) == 0 && g != 0) {
                group.mute = !group.mute;
                group.handle->setMute(group.mute);
            } else {
                group.volume = Volumes[pick(std::size(Volumes))];
                group.handle->setVolume(group.volume);
            }
            break;
        default: {
            const size_t s = pick(sounds.size());
            // Every model voice that played this sound becomes free; the slot then gets a new
            // random level and a freshly loaded sound.
            sounds[s]->release();
            for (ModelVoice& voice : model.voices)
                voice.channel = voice.sound == int(s) ? nullptr : voice.channel;
            model.levels[s] = Levels[pick(std::size(Levels))];
            sounds[s] = makeSound(model.levels[s]);
        }
        }
        // All three rendered samples must equal the clamped mix exactly, since every sound holds
        // one constant level.
        const float expected = std::clamp(model.sum(0), -1.0f, 1.0f);
        const std::vector<float> out = render(3);
        ASSERT_TRUE(std::all_of(out.begin(), out.end(), [&](float v) { return v == expected; }))
            << "step " << step << ": " << out[0] << " instead of " << expected;
    }
}

} // namespace
