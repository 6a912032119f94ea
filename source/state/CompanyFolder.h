#pragma once

// The folder, inside the per-user application-data folder, where every
// Larchmere product keeps what it stores outside a host project: the editor's
// settings file and the presets folder sit side by side in it.
namespace larchmere
{
inline constexpr const char* companyFolderName = "Larchmere DSP";
} // namespace larchmere
