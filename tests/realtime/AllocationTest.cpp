// processBlock runs on the host's audio thread, where a heap allocation can
// block on the allocator's lock. This executable replaces the global
// allocation functions with counting ones and requires that no allocation
// happens inside processBlock over every factory preset and every mode
// change, with every parameter automated on the audio thread, and after
// sample-rate and block-size changes.
//
// scripts/test-realtime.sh runs it again built with Clang's real-time
// sanitizer, which also stops at a lock or a system call, in any library,
// with its stack. The counting stays: it also runs in the ordinary build
// with g++, where the sanitizer does not exist, and it counts the
// allocations of operator new that a program or library may route past
// malloc.

#include "helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

namespace
{
// Only the thread that runs processBlock counts: JUCE's own threads (the
// timer thread the processor starts, for one) allocate whenever they like.
thread_local bool counting = false;
std::atomic<long> allocations { 0 };

void* countedAllocate (std::size_t size)
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAllocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t> (alignment);
    const auto rounded = (size + align - 1) / align * align;
    if (auto* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return countedAllocate (size);
}
void* operator new[] (std::size_t size)
{
    return countedAllocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAllocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAllocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return countedAllocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return countedAllocateAligned (size, alignment);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

namespace
{
using namespace larchmere::test;

// Host automation inside a block, before the processor sees it.
using Automation = std::function<void (int block)>;

// What a host does on its audio thread for one block: deliver the block's
// automation, then process. Only processBlock is marked nonblocking: the
// automation's path through the framework's parameter listeners takes each
// parameter's listener lock (tests/realtime/rtsan-suppressions.txt says
// why that is left alone), so the real-time sanitizer checks the block and
// the allocation count checks both.
void hostAudioCallback (juce::AudioProcessor& processor,
                        const Automation& automate,
                        int block,
                        juce::AudioBuffer<float>& buffer,
                        juce::MidiBuffer& midi)
{
    if (automate)
        automate (block);
    processor.processBlock (buffer, midi);
}

// Runs processBlock over `seconds` of noise in host blocks, counting only
// the allocations made inside processBlock itself and in the automation.
long countAllocationsWhileProcessing (ProcessorHarness& h,
                                      double seconds,
                                      juce::Random& random,
                                      const Automation& automate = {},
                                      int blockSize = ProcessorHarness::kHostBlock)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    long counted = 0;
    const auto blocks = std::max (1, int (seconds * h.rate) / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));

        allocations = 0;
        counting = true;
        hostAudioCallback (h.processor, automate, b, buffer, midi);
        counting = false;
        counted += allocations.load();
    }
    return counted;
}
} // namespace

TEST (RealtimeSafety, CountingAllocatorSeesAllocations)
{
    allocations = 0;
    counting = true;
    auto* p = new std::vector<float> (16);
    counting = false;
    delete p;
    EXPECT_GE (allocations.load(), 1) << "the replaced allocation functions are not in use";
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesOverEveryPresetAndModeChange)
{
    FixedPlayHead playHead (93.0);
    ProcessorHarness h;
    h.processor.setPlayHead (&playHead);
    h.prepare (48000.0);
    juce::Random random (1);

    const auto numPresets = int (h.processor.presetManager.getFactoryPresets().size());
    ASSERT_GT (numPresets, 0);
    for (int preset = 0; preset < numPresets; ++preset)
    {
        h.processor.presetManager.applyFactory (preset);
        EXPECT_EQ (countAllocationsWhileProcessing (h, 0.3, random), 0)
            << h.processor.presetManager.getFactoryPresets()[size_t (preset)].name;

        // Every mode change while this preset's echoes are sounding.
        for (const auto mode : { 1.0f, 2.0f, 3.0f, 0.0f })
        {
            h.set ("delayMode", mode);
            EXPECT_EQ (countAllocationsWhileProcessing (h, 0.1, random), 0) << "mode " << mode;
        }
    }

    // Switching off, letting the tape go idle, bypassing.
    h.set ("delayOn", 0.0f);
    EXPECT_EQ (countAllocationsWhileProcessing (h, 3.0, random), 0);
    h.set ("masterBypass", 1.0f);
    EXPECT_EQ (countAllocationsWhileProcessing (h, 0.1, random), 0);
    h.processor.setPlayHead (nullptr);
}

// A host that automates IN or POWER delivers the change on its audio thread,
// as the VST3 wrapper does: the value is set and the listeners are told
// there. The coupling reacts to it, and must not post a message from there.
TEST (RealtimeSafety, AutomatingTheInAndPowerSwitchesOnTheAudioThreadNeverAllocates)
{
    ProcessorHarness h;
    h.prepare (48000.0);
    juce::Random random (2);

    const char* const switches[] = { "masterBypass", "delayOn" };
    for (const auto* id : switches)
    {
        SCOPED_TRACE (id);
        auto* parameter = h.processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr);
        const auto automate = [parameter] (int block)
        {
            const auto value = block % 2 == 0 ? 1.0f : 0.0f;
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
        };
        // JUCE's listener lists grow their storage once, at their first
        // call; that is theirs, not the coupling's, so it happens here first.
        automate (0);
        automate (1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        // Blocks run on a thread of their own, as a host's audio thread.
        long counted = -1;
        std::thread audioThread ([&] { counted = countAllocationsWhileProcessing (h, 0.2, random, automate); });
        audioThread.join();
        EXPECT_EQ (counted, 0);

        // The message thread then makes the pair consistent again.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}

// A VST3 host delivers automation on its audio thread, in the block it
// belongs to: the value is set and the listeners told there. Every
// parameter, moved to random values block after block, in every mode.
TEST (RealtimeSafety, AutomatingEveryParameterOnTheAudioThreadNeverAllocates)
{
    FixedPlayHead playHead (120.0);
    ProcessorHarness h;
    h.processor.setPlayHead (&playHead);
    h.prepare (48000.0);
    h.processor.presetManager.applyFactory (1);
    juce::Random random (3);

    const auto parameters = h.processor.presetManager.getRangedParameters();
    ASSERT_FALSE (parameters.isEmpty());
    const auto automate = [&parameters, &random] (int)
    {
        for (auto* parameter : parameters)
        {
            const auto value = random.nextFloat();
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
        }
    };
    // The listener lists grow their storage at their first call (see above).
    automate (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    long counted = -1;
    std::thread audioThread ([&] { counted = countAllocationsWhileProcessing (h, 2.0, random, automate); });
    audioThread.join();
    EXPECT_EQ (counted, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    h.processor.setPlayHead (nullptr);
}

// A host re-prepares at a new rate (which may allocate) and then hands any
// block size up to what it announced, or more: every mode at every rate the
// plug-in is offered at, from single samples to blocks of several sub-blocks
// and an odd remainder.
TEST (RealtimeSafety, ProcessBlockNeverAllocatesAfterRateAndBlockSizeChanges)
{
    ProcessorHarness h;
    h.setPlainEcho (5.0f);
    h.set ("delayFeedback", 60.0f);
    juce::Random random (4);
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        h.prepare (rate);
        for (const auto mode : { 0.0f, 1.0f, 2.0f, 3.0f })
        {
            h.set ("delayMode", mode);
            for (const auto blockSize : { 1, 31, 64, 1000, 4096 })
                EXPECT_EQ (countAllocationsWhileProcessing (h, 0.05, random, {}, blockSize), 0)
                    << rate << " Hz, mode " << mode << ", " << blockSize << "-sample blocks";
        }
    }
}
