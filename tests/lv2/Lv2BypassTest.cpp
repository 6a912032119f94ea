// The built LV2 run as a host runs it, through lilv: block after block, with
// the host's lv2:enabled port, parameter changes sent as patch:Set and the
// plug-in's patch:Set messages read back from its output port. The IN/POWER
// coupling runs on the plug-in's own message thread, so the host waits for
// its answer a few blocks at a time, as a real host's blocks would.

#include <juce_core/juce_core.h>
#include <lilv/lilv.h>

// LV2's own headers (the copy inside the JUCE sources comes first on the
// include path) declare with parentheses that the build's warnings flag.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr const char* kPluginUri = "urn:larchmeredsp:tapedelay";
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;
constexpr std::size_t kAtomCapacity = 16384;
// Time between blocks, which lets the plug-in's message thread answer.
constexpr auto kBlockGap = std::chrono::milliseconds (2);
// Blocks to wait for the coupling's answer: some five seconds on a busy
// machine, where it comes within a few blocks.
constexpr int kAnswerBlocks = 2500;
// Blocks over which a setting must hold, and nothing be sent.
constexpr int kHoldBlocks = 300;

std::string parameterUri (const std::string& id)
{
    return std::string (kPluginUri) + ":" + id;
}

// URIDs for the plug-in, kept for the whole run.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [it, added] = ids.try_emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
        if (added)
            uris.push_back (it->first);
        return it->second;
    }

    std::string unmap (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1] : std::string(); }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri) {
                              return static_cast<UridMap*> (h)->map (uri);
                          } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

struct PatchSet
{
    std::string property;
    float value;
};

// One instance of the built bundle, its ports connected to buffers here.
class Lv2Host
{
public:
    Lv2Host()
    {
        world.reset (lilv_world_new());
        LilvNode* bundle = lilv_new_file_uri (world.get(), nullptr, LARCHMERE_LV2_BUNDLE "/");
        lilv_world_load_bundle (world.get(), bundle);
        lilv_node_free (bundle);

        LilvNode* uri = lilv_new_uri (world.get(), kPluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        options = { LV2_Options_Option { LV2_OPTIONS_INSTANCE,
                                         0,
                                         urids.map (LV2_BUF_SIZE__maxBlockLength),
                                         sizeof (int),
                                         urids.map (LV2_ATOM__Int),
                                         &blockSize },
                    LV2_Options_Option { LV2_OPTIONS_INSTANCE,
                                         0,
                                         urids.map (LV2_BUF_SIZE__minBlockLength),
                                         sizeof (int),
                                         urids.map (LV2_ATOM__Int),
                                         &blockSize },
                    LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        features = { LV2_Feature { LV2_URID__map, &urids.feature },
                     LV2_Feature { LV2_OPTIONS__options, options.data() },
                     LV2_Feature { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
        featureList = { &features[0], &features[1], &features[2], nullptr };

        instance = lilv_plugin_instantiate (plugin, kSampleRate, featureList.data());
        if (instance == nullptr)
            return;

        connect ("audio_in_1", input[0].data());
        connect ("audio_in_2", input[1].data());
        connect ("audio_out_1", output[0].data());
        connect ("audio_out_2", output[1].data());
        connect ("in", inAtoms.data());
        connect ("out", outAtoms.data());
        connect ("latency", &latency);
        connect ("freeWheeling", &freeWheeling);
        connect ("enabled", &enabled);
        lv2_atom_forge_init (&forge, &urids.feature);
        lilv_instance_activate (instance);
    }

    ~Lv2Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    bool isRunning() const { return instance != nullptr; }

    // Queues a host change of a parameter for the next block.
    void send (const std::string& id, float value) { pending.push_back ({ parameterUri (id), value }); }

    // Runs blocks until `done` holds for the host's view or `maxBlocks` ran;
    // every patch:Set the plug-in sent is kept in `received`.
    template <typename Condition>
    bool runUntil (Condition done, int maxBlocks)
    {
        for (int i = 0; i < maxBlocks; ++i)
        {
            runBlock();
            if (done())
                return true;
            std::this_thread::sleep_for (kBlockGap);
        }
        return false;
    }

    void runBlocks (int count)
    {
        runUntil ([] { return false; }, count);
    }

    // The last value the plug-in reported for a parameter, or NaN.
    float reported (const std::string& id) const
    {
        const auto it = hostView.find (parameterUri (id));
        return it == hostView.end() ? std::nanf ("") : it->second;
    }

    std::vector<PatchSet> received;
    float enabled = 1.0f;
    std::array<std::array<float, kBlockSize>, 2> input {};
    std::array<std::array<float, kBlockSize>, 2> output {};

private:
    void connect (const char* symbol, void* buffer)
    {
        LilvNode* name = lilv_new_string (world.get(), symbol);
        if (const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, name))
            lilv_instance_connect_port (instance, lilv_port_get_index (plugin, port), buffer);
        lilv_node_free (name);
    }

    void writeInput()
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inAtoms.data()), sizeof (inAtoms));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& change : pending)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (change.property.c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, change.value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        pending.clear();
    }

    void readOutput()
    {
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (outAtoms.data());
        for (const auto* event = lv2_atom_sequence_begin (&sequence->body);
             ! lv2_atom_sequence_is_end (&sequence->body, sequence->atom.size, event);
             event = lv2_atom_sequence_next (event))
        {
            if (event->body.type != urids.map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != urids.map (LV2_PATCH__Set))
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object,
                                 urids.map (LV2_PATCH__property),
                                 &property,
                                 urids.map (LV2_PATCH__value),
                                 &value,
                                 0);
            if (property == nullptr || value == nullptr || property->type != urids.map (LV2_ATOM__URID) ||
                value->type != urids.map (LV2_ATOM__Float))
                continue;
            const PatchSet change { urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body),
                                    reinterpret_cast<const LV2_Atom_Float*> (value)->body };
            received.push_back (change);
            hostView[change.property] = change.value;
        }
    }

    void runBlock()
    {
        writeInput();
        auto* out = reinterpret_cast<LV2_Atom*> (outAtoms.data());
        out->type = urids.map (LV2_ATOM__Chunk);
        out->size = static_cast<uint32_t> (sizeof (outAtoms) - sizeof (LV2_Atom));
        lilv_instance_run (instance, kBlockSize);
        readOutput();
    }

    struct WorldDeleter
    {
        void operator() (LilvWorld* w) const { lilv_world_free (w); }
    };

    UridMap urids;
    std::unique_ptr<LilvWorld, WorldDeleter> world;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    int blockSize = kBlockSize;
    std::array<LV2_Options_Option, 3> options {};
    std::array<LV2_Feature, 3> features {};
    std::array<const LV2_Feature*, 4> featureList {};
    LV2_Atom_Forge forge {};
    alignas (8) std::array<uint8_t, kAtomCapacity> inAtoms {};
    alignas (8) std::array<uint8_t, kAtomCapacity> outAtoms {};
    float latency = 0.0f;
    float freeWheeling = 0.0f;
    std::vector<PatchSet> pending;
    std::map<std::string, float> hostView;
};

class Lv2BypassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.isRunning()) << "could not instantiate " << LARCHMERE_LV2_BUNDLE;
        // Whatever a new instance reports first is not what is tested here.
        host.runBlocks (20);
        host.received.clear();
    }

    // How many messages the plug-in sent about a parameter since the last clear.
    int sentAbout (const std::string& id) const
    {
        int n = 0;
        for (const auto& change : host.received)
            n += change.property == parameterUri (id) ? 1 : 0;
        return n;
    }

    Lv2Host host;
};

} // namespace

TEST_F (Lv2BypassTest, TheFaceplatesInOffStaysOffWhileThePortSaysEnabled)
{
    host.send ("delayOn", 0.0f);
    ASSERT_TRUE (
        host.runUntil ([&] { return juce::exactlyEqual (host.reported ("masterBypass"), 1.0f); }, kAnswerBlocks))
        << "the coupling never bypassed the plug-in";

    host.received.clear();
    host.runBlocks (kHoldBlocks);
    EXPECT_TRUE (host.received.empty()) << host.received.size() << " messages over " << kHoldBlocks
                                        << " blocks in which nothing changed, the first about "
                                        << (host.received.empty() ? "" : host.received.front().property);

    // Bypassed, the plug-in passes its input straight through.
    for (auto& channel : host.input)
        channel.fill (0.25f);
    host.runBlocks (2);
    EXPECT_FLOAT_EQ (host.output[0].back(), 0.25f);
    EXPECT_FLOAT_EQ (host.output[1].back(), 0.25f);
}

TEST_F (Lv2BypassTest, TheHostsPortStillBypassesAndTheInButtonFollows)
{
    struct Step
    {
        float enabled;
        float bypass;
        float delayOn;
    };
    for (const auto step : { Step { 0.0f, 1.0f, 0.0f }, Step { 1.0f, 0.0f, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << "port enabled = " << step.enabled);
        host.enabled = step.enabled;
        ASSERT_TRUE (
            host.runUntil ([&] { return juce::exactlyEqual (host.reported ("delayOn"), step.delayOn); }, kAnswerBlocks))
            << "the IN button did not follow the host's bypass; reported: delayOn " << host.reported ("delayOn")
            << ", masterBypass " << host.reported ("masterBypass") << " in " << host.received.size() << " messages";
        EXPECT_EQ (host.reported ("masterBypass"), step.bypass);
        EXPECT_EQ (sentAbout ("masterBypass"), 1) << "one change of the port is reported once";

        host.received.clear();
        host.runBlocks (kHoldBlocks);
        EXPECT_TRUE (host.received.empty()) << host.received.size() << " messages while the port held";
    }
}
