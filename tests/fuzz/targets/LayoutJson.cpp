// The faceplate layout reader: whatever the JSON text, reading it must end
// without a crash or undefined behaviour.

#include "fuzz/targets/FuzzSupport.h"

#include "editor/FaceplateLayout.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto layout = larchmere::parseFaceplateLayout (larchmere::fuzz::textOf (data, size));
    (void)layout;
    return 0;
}

std::vector<std::string> larchmereFuzzSeeds()
{
    return { larchmere::embeddedFaceplateLayoutText().toStdString(),
             R"({"width": 1600, "knobs": [{"param": "delayMix", "alternate": null}], "meter": {"ticks": [1, 2]}})" };
}
