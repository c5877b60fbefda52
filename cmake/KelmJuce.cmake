# JUCE's modules are compiled exactly once, into kelm_juce. Our libraries, the plug-in, the
# tests, the tools and the benchmarks link it, so they all run the same JUCE code with the same
# settings. VST3 hosting is on because kelmhost loads the built module the way a DAW does; the
# wrapper then takes the SDK's sources from here instead of compiling them a second time.
set(KELM_JUCE_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
# kelmhost and the tests load the LV2 plug-in through JUCE's LV2 hosting too; Linux ships the LV2.
if(NOT WIN32)
    list(APPEND KELM_JUCE_CONFIG JUCE_PLUGINHOST_LV2=1)
endif()

# Debian builds JUCE against the system's image, compression and audio codec libraries (the
# audio codecs are needed by whatever reads or writes audio files, such as kelmhost). For
# Windows, scripts/windows.sh provides static image libraries and no FLAC or Ogg codecs.
find_package(PkgConfig REQUIRED)
if(WIN32)
    # Static libraries only, so no DLL has to travel with the plug-in.
    set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
    pkg_check_modules(KELM_SYSTEM_CODECS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
    list(APPEND KELM_JUCE_CONFIG JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
else()
    pkg_check_modules(KELM_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
        libpng libjpeg zlib flac vorbis vorbisenc vorbisfile ogg)
endif()

# The drop and inner shadows of the widgets come from the vendored melatonin_blur module.
juce_add_module("${CMAKE_SOURCE_DIR}/third_party/melatonin_blur")

# Compiled from the copy that never starts a process (cmake/KelmPatchedJuce.cmake).
kelm_use_patched_juce_gui_basics()

set(kelm_juce_modules juce::juce_audio_processors juce::juce_dsp juce::juce_gui_basics melatonin_blur)

# The fuzz build links the Linux build's archive instead of compiling JUCE a second time, since
# JUCE is most of a cold build. Our readers and the JUCE header code they inline stay
# instrumented; JUCE's compiled sources are not. The module targets then keep their headers,
# definitions and system libraries, but no sources.
set(KELM_PREBUILT_JUCE "" CACHE FILEPATH "A kelm_juce archive of another build of this tree, linked instead of compiling JUCE")

function(_kelm_strip_module_sources)
    set(pending ${ARGN})
    set(seen)
    while(pending)
        list(POP_FRONT pending target)
        get_target_property(aliased ${target} ALIASED_TARGET)
        if(aliased)
            set(target ${aliased})
        endif()
        if(target IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${target})
        set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "")
        get_target_property(dependencies ${target} INTERFACE_LINK_LIBRARIES)
        foreach(dependency IN LISTS dependencies)
            if(TARGET ${dependency} AND dependency MATCHES "juce_|melatonin")
                list(APPEND pending ${dependency})
            endif()
        endforeach()
    endwhile()
endfunction()

if(KELM_PREBUILT_JUCE)
    _kelm_strip_module_sources(${kelm_juce_modules})
    add_library(kelm_juce_prebuilt STATIC IMPORTED)
    set_target_properties(kelm_juce_prebuilt PROPERTIES
        IMPORTED_LOCATION "${KELM_PREBUILT_JUCE}"
        INTERFACE_LINK_LIBRARIES "${kelm_juce_modules}")
    set(kelm_juce_empty_source "${CMAKE_BINARY_DIR}/kelm_juce_prebuilt.cpp")
    file(WRITE "${kelm_juce_empty_source}" "// JUCE itself comes from ${KELM_PREBUILT_JUCE}.\n")
    add_library(kelm_juce STATIC "${kelm_juce_empty_source}")
    target_link_libraries(kelm_juce PRIVATE kelm_juce_prebuilt)
else()
    add_library(kelm_juce STATIC)
endif()
target_link_libraries(kelm_juce
    PRIVATE
        ${kelm_juce_modules}
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::KELM_SYSTEM_CODECS)
target_compile_definitions(kelm_juce PUBLIC ${KELM_JUCE_CONFIG})

# Re-export the module headers and JUCE_MODULE_AVAILABLE_* definitions without the module
# sources, which would otherwise be compiled again into every consumer.
target_include_directories(kelm_juce SYSTEM INTERFACE
    $<TARGET_GENEX_EVAL:kelm_juce,$<TARGET_PROPERTY:kelm_juce,INCLUDE_DIRECTORIES>>)
target_compile_definitions(kelm_juce INTERFACE
    $<TARGET_GENEX_EVAL:kelm_juce,$<TARGET_PROPERTY:kelm_juce,COMPILE_DEFINITIONS>>)

# The standalone program's audio devices and the wrapper's settings dialog. The plug-ins must not
# link ALSA, so these two modules stay out of kelm_juce: only their own sources are compiled here,
# against kelm_juce's headers and settings, and only the standalone program links the archive.
# JUCE loads libjack when the program runs; JACK needs only its headers here.
if(NOT WIN32)
    add_library(kelm_juce_devices STATIC)
    foreach(module juce_audio_devices juce_audio_utils)
        get_target_property(module_sources ${module} INTERFACE_SOURCES)
        target_sources(kelm_juce_devices PRIVATE ${module_sources})
        target_compile_definitions(kelm_juce_devices PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
    target_compile_definitions(kelm_juce_devices PUBLIC JUCE_ALSA=1 JUCE_JACK=1)
    target_link_libraries(kelm_juce_devices PUBLIC kelm_juce juce::pkgconfig_juce_audio_devices_LINUX_DEPS)
endif()
