#pragma once

// Every parameter ID the processor's engines read, in a fixed order, with the
// value read for IDs this edition does not publish. The processor turns this
// table into one value pointer per entry, once, in its constructor, so the
// audio thread never looks a parameter up by name.

#include <array>

namespace larchmere
{
struct EngineParameter
{
    const char* id;
    float fallback;
};

inline constexpr int kNumEngineParameters = 94;

const std::array<EngineParameter, kNumEngineParameters>& engineParameterTable();

// Position of an ID in the table, or -1 when the table does not hold it.
int engineParameterIndex (const char* id);
} // namespace larchmere
