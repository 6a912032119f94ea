/*
 * Plays a looped stereo buffer through an installed LV2 plug-in, with all set-up done in the
 * constructor: load the bundles, look the plug-in up by name, instantiate it, connect its ports
 * and activate it. A failed look-up or instantiation leaves the instance null, so callers check
 * isLoaded() before they process anything. The plug-in keeps the addresses of the port buffers, so
 * these vectors must not be resized once connected. Each block is then copied into the input
 * buffers, the atom headers are rewritten and the instance runs.
 */
#pragma once

// A minimal LV2 host for one plug-in found by name among the installed
// bundles: stereo audio, every control input at its default, control outputs
// and atom ports connected to scratch buffers, and a URID map (some plug-ins
// look for one even when they do not require it). It runs the plug-in over a
// looped input block by block, the way bench's Runner runs our processor, so
// the two can be timed in the same way in one process.

#include <juce_audio_basics/juce_audio_basics.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace larchmere::bench
{
class Lv2Plugin
{
public:
    Lv2Plugin (const char* name, double sampleRate, int blockSize) : world (lilv_world_new()), size (blockSize)
    {
        lilv_world_load_all (world);
        plugin = findByName (name);
        if (plugin == nullptr)
            return;

        // The map feature points at a member, not a local, because a plug-in may go on calling it
        // after instantiation. The feature list itself ends with a null pointer.
        mapFeature = { LV2_URID__map, &map };
        const LV2_Feature* features[] = { &mapFeature, nullptr };
        instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance != nullptr)
            connectPorts();
    }

    ~Lv2Plugin()
    {
        // The instance goes before the world, which owns the plug-in description it was made from.
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    // A copy would free the same instance and world twice, and the ports and the map handle would
    // still point into the first object.
    Lv2Plugin (const Lv2Plugin&) = delete;
    Lv2Plugin& operator= (const Lv2Plugin&) = delete;

    // Exactly two audio ports each way: processBlocks fills both input buffers, and a buffer has
    // storage only once its port is connected.
    bool isLoaded() const { return instance != nullptr && audioIns.size() == 2 && audioOuts.size() == 2; }

    std::string uri() const { return plugin == nullptr ? "" : lilv_node_as_uri (lilv_plugin_get_uri (plugin)); }

    // Runs consecutive blocks of the looped input; position, as in Runner,
    // is where the next block starts.
    void processBlocks (const juce::AudioBuffer<float>& input, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            // A remainder shorter than a block is skipped: with 1000 samples and blocks of 300,
            // blocks start at 0, 300 and 600, then at 0 again. The input needs at least one full
            // block.
            if (position + size > input.getNumSamples())
                position = 0;
            for (size_t c = 0; c < 2; ++c)
                std::memcpy (inputs[c].data(),
                             input.getReadPointer (int (c), position),
                             sizeof (float) * size_t (size));
            position += size;
            resetAtomPorts();
            lilv_instance_run (instance, uint32_t (size));
        }
    }

    void process (const juce::AudioBuffer<float>& input, double seconds, double sampleRate)
    {
        processBlocks (input, int (seconds * sampleRate) / size);
    }

    int position = 0;

private:
    static constexpr size_t kAtomCapacity = 8192;

    const LilvPlugin* findByName (const char* name)
    {
        const auto* all = lilv_world_get_all_plugins (world);
        LILV_FOREACH (plugins, i, all)
        {
            const auto* candidate = lilv_plugins_get (all, i);
            auto* candidateName = lilv_plugin_get_name (candidate);
            const auto matches =
                candidateName != nullptr && std::strcmp (lilv_node_as_string (candidateName), name) == 0;
            // The name node belongs to the caller and is freed on every pass, while the returned
            // plug-in stays owned by the world.
            lilv_node_free (candidateName);
            if (matches)
                return candidate;
        }
        return nullptr;
    }

    void connectPorts()
    {
        auto* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controls.assign (numPorts, 0.0f);
        // NAN marks a port without a default, which the isfinite test below turns into 0.
        std::vector<float> defaults (numPorts, NAN);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        atoms.resize (numPorts);
        sequenceType = mapUri (LV2_ATOM__Sequence);
        chunkType = mapUri (LV2_ATOM__Chunk);

        for (uint32_t p = 0; p < numPorts; ++p)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, p);
            const auto isInput = lilv_port_is_a (plugin, port, inputClass);
            if (lilv_port_is_a (plugin, port, audioClass))
            {
                auto& list = isInput ? audioIns : audioOuts;
                list.push_back (p);
                // Ports beyond the second share the second buffer, which keeps the index in range;
                // isLoaded() then rejects the plug-in.
                auto& buffer = isInput ? inputs[std::min<size_t> (list.size() - 1, 1)]
                                       : outputs[std::min<size_t> (list.size() - 1, 1)];
                buffer.assign (size_t (size), 0.0f);
                lilv_instance_connect_port (instance, p, buffer.data());
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                controls[p] = std::isfinite (defaults[p]) ? defaults[p] : 0.0f;
                lilv_instance_connect_port (instance, p, &controls[p]);
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                // Elements of uint64_t give the 8-byte alignment atoms need: 8192 / 8 = 1024 of
                // them.
                atoms[p].assign (kAtomCapacity / sizeof (uint64_t), 0);
                (isInput ? atomIns : atomOuts).push_back (p);
                lilv_instance_connect_port (instance, p, atoms[p].data());
            }
        }
        resetAtomPorts();
        lilv_instance_activate (instance);

        lilv_node_free (atomClass);
        lilv_node_free (inputClass);
        lilv_node_free (controlClass);
        lilv_node_free (audioClass);
    }

    // An empty sequence in, room for a sequence out, before every run.
    void resetAtomPorts()
    {
        for (const auto p : atomIns)
        {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atoms[p].data());
            // An atom's size leaves out its own header, so a sequence without events counts just
            // its body.
            sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
            sequence->atom.type = sequenceType;
            sequence->body = { 0, 0 };
        }
        for (const auto p : atomOuts)
        {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atoms[p].data());
            // For an output, size states the room after the header, 8192 - 8 = 8184 bytes. The
            // plug-in overwrites it with what it wrote, hence the reset before each run.
            sequence->atom.size = uint32_t (kAtomCapacity - sizeof (LV2_Atom));
            sequence->atom.type = chunkType;
        }
    }

    LV2_URID mapUri (const char* uriText)
    {
        // Numbers start at 1 because 0 is reserved in LV2. A URI seen before keeps its first
        // number, as try_emplace leaves existing entries alone.
        const auto [entry, added] = urids.try_emplace (uriText, LV2_URID (urids.size() + 1));
        return entry->second;
    }

    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uriText)
    {
        return static_cast<Lv2Plugin*> (handle)->mapUri (uriText);
    }

    LilvWorld* world;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    int size;
    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map map { this, mapCallback };
    LV2_Feature mapFeature {};
    LV2_URID sequenceType = 0, chunkType = 0;
    std::vector<uint32_t> audioIns, audioOuts, atomIns, atomOuts;
    std::vector<float> inputs[2], outputs[2];
    std::vector<float> controls;
    // Indexed by port number, like controls; entries of ports that are not atom ports stay empty.
    std::vector<std::vector<uint64_t>> atoms;
};
} // namespace larchmere::bench
