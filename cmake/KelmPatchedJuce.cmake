# Debian's JUCE 7.0.5, mended in copies inside the build folder; the system's files stay
# untouched. The mends are the patches in juce-patches/, each saying why, applied in the order of
# their numbers; one that no longer applies stops the configuration.
#
# kelm_use_patched_juce_gui_basics(): kelm_juce compiles juce_gui_basics from the copy.
#
# kelm_use_patched_vst3_wrapper(<plug-in target>): the VST3 wrapper's translation unit compiles
# from the copy of juce_audio_plugin_client and the one header of juce_audio_processors it takes
# from there.
#
# kelm_use_patched_lv2_client(<plug-in target>): the LV2 client compiles from the copy. Its
# Turtle, written by juce_lv2_helper at build time, comes out of the mended client too.

set(KELM_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")

# Applies one patch to the copy, exactly as written. JUCE's sources have Windows line ends and
# the patches plain ones: the files a patch changes are converted first.
function(_kelm_apply_juce_patch patch_program patch)
    file(STRINGS "${patch}" patched_files REGEX "^\\+\\+\\+ b/")
    list(TRANSFORM patched_files REPLACE "^\\+\\+\\+ b/([^\t]*).*" "\\1")
    foreach(patched_file IN LISTS patched_files)
        file(READ "${KELM_PATCHED_JUCE_DIR}/${patched_file}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        file(WRITE "${KELM_PATCHED_JUCE_DIR}/${patched_file}" "${text}")
    endforeach()

    execute_process(
        COMMAND "${patch_program}" --batch --forward --fuzz=0 --no-backup-if-mismatch
                --reject-file=- -p1 -d "${KELM_PATCHED_JUCE_DIR}" -i "${patch}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        # Indented, patch's report is printed as it is.
        string(REPLACE "\n" "\n  " output "  ${output}")
        message(FATAL_ERROR "${patch} does not apply to JUCE ${JUCE_VERSION} in ${JUCE_MODULES_DIR}; "
                            "the patch must be brought up to date:\n${output}")
    endif()
endfunction()

function(_kelm_prepare_patched_juce)
    file(GLOB patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-patches/*.patch")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    # Rebuilt whenever JUCE, this file or a patch changes.
    file(SHA256 "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" recipe_hash)
    set(stamp_text "${JUCE_MODULES_DIR} ${JUCE_VERSION} ${recipe_hash}")
    foreach(patch IN LISTS patches)
        file(SHA256 "${patch}" patch_hash)
        get_filename_component(patch_name "${patch}" NAME)
        string(APPEND stamp_text "\n${patch_name} ${patch_hash}")
    endforeach()
    set(stamp "${KELM_PATCHED_JUCE_DIR}/.stamp")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" previous)
        if(previous STREQUAL stamp_text)
            return()
        endif()
    endif()

    find_program(KELM_PATCH_PROGRAM patch REQUIRED)
    file(REMOVE_RECURSE "${KELM_PATCHED_JUCE_DIR}")
    file(COPY "${JUCE_MODULES_DIR}/juce_gui_basics" "${JUCE_MODULES_DIR}/juce_audio_plugin_client"
         DESTINATION "${KELM_PATCHED_JUCE_DIR}")
    file(COPY "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h"
         DESTINATION "${KELM_PATCHED_JUCE_DIR}/juce_audio_processors/format_types")

    foreach(patch IN LISTS patches)
        _kelm_apply_juce_patch("${KELM_PATCH_PROGRAM}" "${patch}")
    endforeach()

    # Copies keep the system's old timestamps; fresh ones make the build notice a changed recipe,
    # also one that takes a mend back out.
    file(GLOB_RECURSE copied_files "${KELM_PATCHED_JUCE_DIR}/*")
    file(TOUCH_NOCREATE ${copied_files})

    file(WRITE "${stamp}" "${stamp_text}")
endfunction()

_kelm_prepare_patched_juce()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_FILE}")

# Points a JUCE module target's sources at the copy; headers it includes by their module path
# still come from the system, which holds the same files where nothing was patched.
function(_kelm_compile_module_from_copy module_target module)
    get_target_property(sources ${module_target} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${KELM_PATCHED_JUCE_DIR}/${module}/")
    set_target_properties(${module_target} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()

function(kelm_use_patched_juce_gui_basics)
    _kelm_compile_module_from_copy(juce_gui_basics juce_gui_basics)
endfunction()

function(kelm_use_patched_vst3_wrapper plugin_target)
    _kelm_compile_module_from_copy(juce_audio_plugin_client_VST3 juce_audio_plugin_client)
    # The wrapper includes the patched header by its module path: the copy comes first.
    target_include_directories(${plugin_target}_VST3 BEFORE PRIVATE "${KELM_PATCHED_JUCE_DIR}")
endfunction()

function(kelm_use_patched_lv2_client plugin_target)
    _kelm_compile_module_from_copy(juce_audio_plugin_client_LV2 juce_audio_plugin_client)
endfunction()
