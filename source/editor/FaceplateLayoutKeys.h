#pragma once

// The keys of the faceplate's layout file, shared by the artwork tool that
// writes it and FaceplateLayout that reads it, so the two cannot drift
// apart. Keys only the writer uses (section titles, each knob's name box,
// the printed texts) are here too: the file's vocabulary lives in one place.
namespace larchmere::LayoutKeys
{
// The document
inline constexpr const char* width = "width";
inline constexpr const char* height = "height";
inline constexpr const char* assetScale = "assetScale";
inline constexpr const char* sections = "sections";
inline constexpr const char* knobs = "knobs";
inline constexpr const char* buttons = "buttons";
inline constexpr const char* switches = "switches";
inline constexpr const char* meter = "meter";
inline constexpr const char* outputMeter = "outputMeter";

// Rectangles, points and printed texts
inline constexpr const char* x = "x";
inline constexpr const char* y = "y";
inline constexpr const char* w = "w";
inline constexpr const char* h = "h";
inline constexpr const char* rect = "rect";
inline constexpr const char* text = "text";
inline constexpr const char* title = "title";

// Knobs, their alternates, buttons and levers
inline constexpr const char* param = "param";
inline constexpr const char* name = "name";
inline constexpr const char* colour = "colour";
inline constexpr const char* centre = "centre";
inline constexpr const char* scale = "scale";
inline constexpr const char* hitRadius = "hitRadius";
inline constexpr const char* reversed = "reversed";
inline constexpr const char* labels = "labels";
inline constexpr const char* alternates[] = { "alternate", "alternate2", "alternate3", "alternate4" };
inline constexpr const char* switchParam = "switch";
inline constexpr const char* showFrom = "showFrom";
inline constexpr const char* patches = "patches";
inline constexpr const char* slot = "slot";

// Meters
inline constexpr const char* face = "face";
inline constexpr const char* pivot = "pivot";
inline constexpr const char* needleLength = "needleLength";
inline constexpr const char* needleWidth = "needleWidth";
inline constexpr const char* hubRadius = "hubRadius";
inline constexpr const char* cornerRadius = "cornerRadius";
inline constexpr const char* needleColour = "needleColour";
inline constexpr const char* hubColour = "hubColour";
inline constexpr const char* sweepDegrees = "sweepDegrees";
inline constexpr const char* tickValues = "tickValues";
inline constexpr const char* vuRange = "vuRange";
inline constexpr const char* referenceDbfs = "referenceDbfs";
} // namespace larchmere::LayoutKeys
