# Mends the Turtle that JUCE's LV2 helper writes into the bundle, so that it
# passes LV2's own schemas (lv2_validate, as LV2 platforms run it before they
# accept a plug-in). Run after the helper, as the LV2 target's last
# post-build step:
#
#   cmake -DBUNDLE=<the .lv2 folder> -DPLUGIN_URI=<the plug-in's URI> -P Lv2Turtle.cmake
#
# Each mend says which schema rule the helper's text breaks. A mend whose
# text is no longer there stops the build, so a JUCE that writes other
# Turtle is noticed here rather than shipped half mended; running it twice
# changes nothing.

if(NOT IS_DIRECTORY "${BUNDLE}" OR PLUGIN_URI STREQUAL "")
    message(FATAL_ERROR "Lv2Turtle.cmake: give -DBUNDLE=<bundle folder> and -DPLUGIN_URI=<uri>")
endif()

# Replaces `old` by `new` in the variable named `text`; `old` must be there
# unless `new` already is.
function(mend text old new why)
    string(FIND "${${text}}" "${old}" found)
    if(found EQUAL -1)
        string(FIND "${${text}}" "${new}" already)
        if(already EQUAL -1)
            message(FATAL_ERROR "Lv2Turtle.cmake: cannot mend (${why}): the helper's Turtle has changed")
        endif()
        return()
    endif()
    string(REPLACE "${old}" "${new}" mended "${${text}}")
    set(${text} "${mended}" PARENT_SCOPE)
endfunction()

# manifest.ttl: each factory preset's state holds the program's index under
# the wrapper's own property, which no vocabulary defines; hosts read it as
# it is, so it stays, and is defined and labelled here.
set(program_property "${PLUGIN_URI}:Program")
file(READ "${BUNDLE}/manifest.ttl" manifest)
string(FIND "${manifest}" "<${program_property}>\n\ta rdf:Property" defined)
if(defined EQUAL -1)
    string(APPEND manifest
        "<${program_property}>\n"
        "\ta rdf:Property ;\n"
        "\trdfs:label \"program\" ;\n"
        "\trdfs:comment \"The index of the factory program that a preset recalls.\" ;\n"
        "\trdfs:range xsd:int .\n")
    mend(manifest "@prefix rdfs:" "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n@prefix rdfs:"
        "the rdf prefix for the definition")
endif()
file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}")

# dsp.ttl
file(READ "${BUNDLE}/dsp.ttl" dsp)
# lv2:portProperty belongs to ports (its domain is lv2:Port); the helper also
# gives it to the parameters of switches and choices. Their range, default
# and scale points stay, which is what LV2 describes a parameter by. The
# cost: JUCE's own LV2 host reads lv2:enumeration and lv2:toggled there, and
# without them shows the three switches and three choices as continuous
# parameters with numbers for text (lv2info and jalv see no difference).
string(REGEX REPLACE "\n\tlv2:portProperty [^\n]*;\n" "\n" dsp "${dsp}")
# doap:maintainer and doap:release describe a doap:Project, which the
# plug-in is; the helper only says it is an lv2:Plugin.
mend(dsp "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , doap:Project ;\n" "the plug-in as a doap:Project")
file(WRITE "${BUNDLE}/dsp.ttl" "${dsp}")

# ui.ttl: lv2:extensionData takes lv2:ExtensionData and lv2:optionalFeature
# takes lv2:Feature. ui:noUserResize is only a feature and opts:interface
# only extension data, so each leaves the list it does not belong in; the
# UI's code and what it offers a host are unchanged.
if(EXISTS "${BUNDLE}/ui.ttl")
    file(READ "${BUNDLE}/ui.ttl" ui)
    mend(ui "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;"
            "\t\topts:interface ,\n\t\tui:resize ;" "ui:noUserResize is no extension data")
    mend(ui "\t\topts:interface ,\n\t\topts:options ;"
            "\t\topts:options ;" "opts:interface is no feature")
    file(WRITE "${BUNDLE}/ui.ttl" "${ui}")
endif()
