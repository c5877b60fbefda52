# kelm_use_patched_vst3_wrapper(<plug-in target>)
#
# Debian's JUCE 7.0.5 VST3 wrapper, mended in a copy inside the build folder; the system's files
# stay untouched. The copy holds the juce_audio_plugin_client module and the one header of
# juce_audio_processors that the wrapper takes from there, so only the wrapper's own translation
# unit is compiled from it. Two mends:
#   - juce_VST3Common.h copies each bus's channel mapping, vector included, on every process
#     call; taking it by reference keeps the audio thread free of allocations (later JUCE
#     versions do the same).
#   - Choice parameters carry the VST3 list flag, so hosts show them as a menu of their texts
#     instead of a stepped slider.
# A changed JUCE that no longer holds a replaced line stops the configuration.

set(KELM_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")

# Replaces the one occurrence of `old` in a copied file.
function(_kelm_patch_juce_file relative_path old new)
    set(file "${KELM_PATCHED_JUCE_DIR}/${relative_path}")
    file(READ "${file}" text)
    string(FIND "${text}" "${old}" first)
    string(FIND "${text}" "${old}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE's ${relative_path} does not hold exactly one '${old}'; the VST3 wrapper "
                            "patch in ${CMAKE_CURRENT_FUNCTION_LIST_FILE} must be brought up to date.")
    endif()
    string(REPLACE "${old}" "${new}" text "${text}")
    file(WRITE "${file}" "${text}")
endfunction()

function(_kelm_prepare_patched_juce)
    # Rebuilt whenever JUCE or this file changes.
    file(SHA256 "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" recipe_hash)
    set(stamp_text "${JUCE_MODULES_DIR} ${JUCE_VERSION} ${recipe_hash}")
    set(stamp "${KELM_PATCHED_JUCE_DIR}/.stamp")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" previous)
        if(previous STREQUAL stamp_text)
            return()
        endif()
    endif()

    file(REMOVE_RECURSE "${KELM_PATCHED_JUCE_DIR}")
    file(COPY "${JUCE_MODULES_DIR}/juce_audio_plugin_client" DESTINATION "${KELM_PATCHED_JUCE_DIR}")
    file(COPY "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h"
         DESTINATION "${KELM_PATCHED_JUCE_DIR}/juce_audio_processors/format_types")

    _kelm_patch_juce_file("juce_audio_processors/format_types/juce_VST3Common.h"
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];")

    set(bypass_flag "info.flags |= Vst::ParameterInfo::kIsBypass;")
    _kelm_patch_juce_file("juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp"
        "${bypass_flag}"
        "${bypass_flag}\n\n            if (dynamic_cast<const AudioParameterChoice*> (&param) != nullptr)\n                info.flags |= Vst::ParameterInfo::kIsList;")

    file(WRITE "${stamp}" "${stamp_text}")
endfunction()

function(kelm_use_patched_vst3_wrapper plugin_target)
    _kelm_prepare_patched_juce()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")

    # The wrapper's sources come from the copy...
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/juce_audio_plugin_client/"
                                   "${KELM_PATCHED_JUCE_DIR}/juce_audio_plugin_client/")
    set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${sources}")

    # ...and so does the header it includes by its module path; every other header is not in
    # the copy and is still found in the system's modules.
    target_include_directories(${plugin_target}_VST3 BEFORE PRIVATE "${KELM_PATCHED_JUCE_DIR}")
endfunction()
