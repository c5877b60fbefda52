# Debian's JUCE 7.0.5, mended in copies inside the build folder; the system's files stay
# untouched. A changed JUCE that no longer holds a replaced line stops the configuration.
#
# kelm_use_patched_juce_gui_basics(): kelm_juce compiles juce_gui_basics from the copy. One mend:
#   - A plug-in never starts a process inside its host: forking a DAW makes all of its memory
#     copy-on-write until the child execs, and its audio threads then stall on page faults.
#     Creating the first window asked `gsettings` (and `dconf`) for the desktop's dark mode and
#     scale factor. Our theme ignores dark mode, and the scale comes from the X settings or the
#     monitor's dpi instead.
#
# kelm_use_patched_vst3_wrapper(<plug-in target>): the VST3 wrapper's translation unit compiles
# from the copy of juce_audio_plugin_client and the one header of juce_audio_processors it takes
# from there. Five mends:
#   - juce_VST3Common.h copies each bus's channel mapping, vector included, on every process
#     call; taking it by reference keeps the audio thread free of allocations (later JUCE
#     versions do the same).
#   - Choice parameters carry the VST3 list flag, so hosts show them as a menu of their texts
#     instead of a stepped slider.
#   - Nothing calls back into the host from inside one of its calls: a host may hold a lock
#     while it calls, and Ardour 7.3 hangs when setComponentState calls restartComponent back.
#     setComponentState answers kResultOk instead, on which hosts read the values back
#     themselves, and every other restart goes through the message queue. (A restart queued on
#     the plug-in's own message thread would reach the host from a foreign thread, which JUCE's
#     hosting does not survive when the instance is deleted right after a state load.)
#   - process() took the processor's callback lock around every block. The lock guards only
#     suspendProcessing(), which this plug-in never calls, and a host calls process() beside
#     none of the component's other processing calls; the audio thread takes no lock.
#   - Silence flags, which JUCE ignored in both directions, cross between host and processor
#     (core/SilenceFlags.h, found once per instance): a main input marked silent on every channel
#     reaches the processor, which treats it as zeros (hosts need only fill such buffers with
#     values near zero), and every output channel is marked silent when the processor played
#     nothing, or unmarked, so a host can skip what follows an idle instance.
#
# kelm_use_patched_lv2_client(<plug-in target>): the LV2 client compiles from the copy. Its
# Turtle, written by juce_lv2_helper at build time, is mended so that lv2_validate passes and
# hosts read the parameters right; two mends are at run time:
#   - Parameters: toggles are declared with an atom:Bool range and enumerations with atom:Int and
#     a scale point per choice in the parameter's own values (JUCE wrote 0 to 1 fractions there,
#     which a host sends back as choice 0). lv2:portProperty is for ports only, so parameters do
#     not carry it. Each parameter names its unit, and the client sends a changed value with the
#     type its range declares.
#   - Presets: the factory presets, each with the state block the plug-in stores, instead of one
#     preset per program (there is one unnamed program, which named a state property that the
#     Turtle never defined).
#   - The plug-in is a delay and a doap:Project (the maintainer and release need one); an empty
#     vendor e-mail is left out instead of written as <>, which named the Turtle file itself.
#   - The UI lists as extension data and features only what the UI ontology calls such.
#   - Activation: the client prepared the processor once, at instantiation, and did nothing on
#     activate(). A host restores a session's state in between, so every session started with a
#     glide from the default values to the saved ones, and a re-activated instance played the
#     echoes of before. activate() now prepares the processor again, which starts it at the
#     values it holds with cleared delay lines; deactivate() releases it.
#   - run() resized its audio buffer keeping the content, which allocates on the audio thread
#     whenever a block is longer than the one before; hosts vary their block lengths (Ardour
#     splits cycles at automation and loop points). The buffer, which the ports fill anyway, is
#     now resized within its allocation.
#   - run() took the processor's callback lock, which guards only suspendProcessing(); this
#     plug-in never suspends itself, and an LV2 host never calls run() beside the instance's
#     other calls. The audio thread takes no lock.
#   - A host learns an LV2 parameter's value only from a patch:Set the plug-in sends, and the
#     client sent one only when a value changed: Ardour showed every parameter at 0 (a 0 ms
#     time, a 0 Hz tone) in its generic editor and automation lanes. The client now sends every
#     value with the first run(), after a restored state and when a host asks with patch:Get.
#   - Bypass: JUCE pushed the host's lv2:enabled port into the bypass parameter on every run(),
#     which undid the editor's bypass switch, automation and a restored state within one block,
#     and notified the parameter's listeners from the audio thread each time. It now follows the
#     port when the host flips it.

set(KELM_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")

# Replaces the one occurrence of `old` in a copied file.
function(_kelm_patch_juce_file relative_path old new)
    set(file "${KELM_PATCHED_JUCE_DIR}/${relative_path}")
    file(READ "${file}" text)
    string(FIND "${text}" "${old}" first)
    string(FIND "${text}" "${old}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE's ${relative_path} does not hold exactly one '${old}'; the JUCE "
                            "patch in ${CMAKE_CURRENT_FUNCTION_LIST_FILE} must be brought up to date.")
    endif()
    string(REPLACE "${old}" "${new}" text "${text}")
    file(WRITE "${file}" "${text}")
endfunction()

function(_kelm_patch_gui_basics)
    set(window_system "juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp")
    _kelm_patch_juce_file("${window_system}" [==[
bool XWindowSystem::isDarkModeActive() const
{
    const auto themeName = [this]() -> String
    {
        if (xSettings != nullptr)
        {
            const auto themeNameSetting = xSettings->getSetting (getThemeNameSettingName());

            if (themeNameSetting.isValid()
                && themeNameSetting.stringValue.isNotEmpty())
            {
                return themeNameSetting.stringValue;
            }
        }

        ChildProcess gsettings;

        if (File ("/usr/bin/gsettings").existsAsFile()
            && gsettings.start ("/usr/bin/gsettings get org.gnome.desktop.interface gtk-theme", ChildProcess::wantStdOut))
        {
            if (gsettings.waitForProcessToFinish (200))
                return gsettings.readAllProcessOutput();
        }

        return {};
    }();

    return (themeName.isNotEmpty()
          && (themeName.containsIgnoreCase ("dark") || themeName.containsIgnoreCase ("black")));
}
]==] [==[
bool XWindowSystem::isDarkModeActive() const
{
    return false;
}
]==])
    _kelm_patch_juce_file("${window_system}" [==[
        if (name.isNotEmpty())
        {
            // Ubuntu and derived distributions now save a per-display scale factor as a configuration
            // variable. This can be changed in the Monitor system settings panel.
            ChildProcess dconf;

            if (File ("/usr/bin/dconf").existsAsFile()
                && dconf.start ("/usr/bin/dconf read /com/ubuntu/user-interface/scale-factor", ChildProcess::wantStdOut))
            {
                if (dconf.waitForProcessToFinish (200))
                {
                    auto jsonOutput = dconf.readAllProcessOutput().replaceCharacter ('\'', '"');

                    if (dconf.getExitCode() == 0 && jsonOutput.isNotEmpty())
                    {
                        auto jsonVar = JSON::parse (jsonOutput);

                        if (auto* object = jsonVar.getDynamicObject())
                        {
                            auto scaleFactorVar = object->getProperty (name);

                            if (! scaleFactorVar.isVoid())
                            {
                                auto scaleFactor = ((double) scaleFactorVar) / 8.0;

                                if (scaleFactor > 0.0)
                                    return scaleFactor;
                            }
                        }
                    }
                }
            }
        }

        {
            // Other gnome based distros now use gsettings for a global scale factor
            ChildProcess gsettings;

            if (File ("/usr/bin/gsettings").existsAsFile()
                && gsettings.start ("/usr/bin/gsettings get org.gnome.desktop.interface scaling-factor", ChildProcess::wantStdOut))
            {
                if (gsettings.waitForProcessToFinish (200))
                {
                    auto gsettingsOutput = StringArray::fromTokens (gsettings.readAllProcessOutput(), true);

                    if (gsettingsOutput.size() >= 2 && gsettingsOutput[1].length() > 0)
                    {
                        auto scaleFactor = gsettingsOutput[1].getDoubleValue();

                        if (scaleFactor > 0.0)
                            return scaleFactor;

                        return 1.0;
                    }
                }
            }
        }

]==] "        ignoreUnused (name);\n\n")
endfunction()

function(_kelm_patch_vst3_wrapper)
    set(common "juce_audio_processors/format_types/juce_VST3Common.h")
    set(wrapper "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
    _kelm_patch_juce_file("${common}"
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];")

    set(bypass_flag "info.flags |= Vst::ParameterInfo::kIsBypass;")
    _kelm_patch_juce_file("${wrapper}"
        "${bypass_flag}"
        "${bypass_flag}\n\n            if (dynamic_cast<const AudioParameterChoice*> (&param) != nullptr)\n                info.flags |= Vst::ParameterInfo::kIsList;")

    # Every restart goes through the message queue, also when the host calls on the message
    # thread; setComponentState calls nothing back.
    _kelm_patch_juce_file("${common}"
        "        if (MessageManager::getInstance()->isThisTheMessageThread())\n            handleAsyncUpdate();\n        else\n            triggerAsyncUpdate();"
        "        triggerAsyncUpdate();")
    _kelm_patch_juce_file("${wrapper}"
        "        if (auto* handler = getComponentHandler())\n            handler->restartComponent (Vst::kParamValuesChanged);\n\n        return Vst::EditController::setComponentState (stream);"
        "        // Answered kResultOk, the host reads the values back itself once this returns.\n        return kResultOk;")
    _kelm_patch_juce_file("${wrapper}"
        "            const ScopedLock sl (pluginInstance->getCallbackLock());\n\n"
        "")

    _kelm_patch_juce_file("${wrapper}"
        "#include <juce_audio_processors/format_types/juce_VST3Common.h>\n"
        "#include <juce_audio_processors/format_types/juce_VST3Common.h>\n#include \"core/SilenceFlags.h\"\n")
    _kelm_patch_juce_file("${wrapper}" "    AudioProcessor* pluginInstance = nullptr;\n" [==[    AudioProcessor* pluginInstance = nullptr;
    kelm::core::SilenceFlags* const processorSilence = dynamic_cast<kelm::core::SilenceFlags*> (pluginInstance);

    // For one process call: hands the processor the host's mark of a silent main input, and on
    // leaving marks every output channel silent if the processor's output was, else none.
    struct SilenceFlagExchange
    {
        SilenceFlagExchange (kelm::core::SilenceFlags* processorIn, Vst::ProcessData& dataIn) noexcept
            : processor (processorIn), data (dataIn)
        {
            if (processor != nullptr)
                processor->setInputMarkedSilent (data.numInputs > 0 && data.inputs[0].numChannels > 0
                                                 && (data.inputs[0].silenceFlags & everyChannel (data.inputs[0])) == everyChannel (data.inputs[0]));
        }

        ~SilenceFlagExchange()
        {
            const auto silent = processor != nullptr && processor->isOutputSilent();
            for (int32 bus = 0; bus < data.numOutputs; ++bus)
                data.outputs[bus].silenceFlags = silent ? everyChannel (data.outputs[bus]) : 0;
        }

        static Steinberg::uint64 everyChannel (const Vst::AudioBusBuffers& bus) noexcept
        {
            return bus.numChannels >= 64 ? ~Steinberg::uint64 {} : (Steinberg::uint64 { 1 } << bus.numChannels) - 1;
        }

        kelm::core::SilenceFlags* processor;
        Vst::ProcessData& data;
    };
]==])
    _kelm_patch_juce_file("${wrapper}"
        "        ClientRemappedBuffer<FloatType> remappedBuffer { bufferMapper, data };\n"
        "        ClientRemappedBuffer<FloatType> remappedBuffer { bufferMapper, data };\n        const SilenceFlagExchange silenceFlagExchange { processorSilence, data };\n")
endfunction()

function(_kelm_patch_lv2_client)
    set(client "juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
    # The file has Windows line ends; the mends are written with plain ones.
    set(file "${KELM_PATCHED_JUCE_DIR}/${client}")
    file(READ "${file}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${file}" "${text}")

    _kelm_patch_juce_file("${client}"
        "#include \"JuceLV2Defines.h\"\n"
        "#include \"JuceLV2Defines.h\"\n#include \"plugins/delay/lv2/Lv2Description.h\"\n")
    _kelm_patch_juce_file("${client}" "constexpr auto uriSeparator = \":\";\n" [==[constexpr auto uriSeparator = ":";

// A parameter's values cross the atom port with the type its description declares.
static bool isLv2Toggle (const AudioProcessorParameter& param)
{
    return param.isBoolean();
}

static bool isLv2Enumeration (const AudioProcessorParameter& param)
{
    const auto numSteps = param.getNumSteps();
    return ! param.isBoolean() && param.isDiscrete() && 2 <= numSteps && numSteps < 1000;
}
]==])

    _kelm_patch_juce_file("${client}"
        "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true);"
        "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true);")
    _kelm_patch_juce_file("${client}"
        "            const ScopedLock lock { processor->getCallbackLock() };\n\n"
        "")
    _kelm_patch_juce_file("${client}" "    struct Options\n" [==[    // Sends every value with the next run(); hosts know a parameter's value only from a message.
    void announceAll() noexcept
    {
        for (size_t index = 0; index < stateCache.size(); ++index)
            stateCache.setValueAndBits (index, legacyParameters.getParamForIndex ((int) index)->getValue(), newClientValue);
    }

    struct Options
]==])
    _kelm_patch_juce_file("${client}" "        prepare (sampleRate, (int) maxBlockSize);\n"
        "        prepare (sampleRate, (int) maxBlockSize);\n        parameters.announceAll();\n")
    _kelm_patch_juce_file("${client}"
        "        processor->setStateInformation (block.getData(), (int) block.getSize());\n"
        "        processor->setStateInformation (block.getData(), (int) block.getSize());\n        parameters.announceAll();\n")
    _kelm_patch_juce_file("${client}" "            patchSetHelper.processPatchSet (event, Callback { *this });\n" [==[            patchSetHelper.processPatchSet (event, Callback { *this });

            if (event->body.type == patchSetHelper.mLV2_ATOM__Object
                && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == mLV2_PATCH__Get)
                parameters.announceAll();
]==])
    _kelm_patch_juce_file("${client}" "    X (LV2_PATCH__Set)\n" "    X (LV2_PATCH__Set)\n    X (LV2_PATCH__Get)\n")
    _kelm_patch_juce_file("${client}" "    void activate() {}\n" [==[    void activate()
    {
        processor->prepareToPlay (processor->getSampleRate(), processor->getBlockSize());
    }
]==])
    _kelm_patch_juce_file("${client}" "    void deactivate() {}\n" [==[    void deactivate()
    {
        processor->releaseResources();
    }
]==])
    _kelm_patch_juce_file("${client}" "    std::atomic<bool> shouldSendStateChange { false };\n" [==[    std::atomic<bool> shouldSendStateChange { false };
    // The host's enable switch as last seen; the bypass parameter follows it when it flips.
    bool hostEnabled = true;
]==])
    _kelm_patch_juce_file("${client}" [==[
                    param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);
                    processor->processBlock (audio, midi);
]==] [==[
                    if (isEnabled != hostEnabled)
                    {
                        hostEnabled = isEnabled;
                        param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);
                    }

                    processor->processBlock (audio, midi);
]==])
    _kelm_patch_juce_file("${client}" [==[
                lv2_atom_forge_float (forge, [&]
                {
                    if (auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param))
                        return rangedParam->convertFrom0to1 (rangedParam->getValue());

                    return param.getValue();
                }());
]==] [==[
                const auto value = [&]
                {
                    if (auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param))
                        return rangedParam->convertFrom0to1 (rangedParam->getValue());

                    return param.getValue();
                }();

                if (isLv2Toggle (param))
                    lv2_atom_forge_bool (forge, value >= 0.5f);
                else if (isLv2Enumeration (param))
                    lv2_atom_forge_int (forge, (int32_t) std::lround (value));
                else
                    lv2_atom_forge_float (forge, value);
]==])

    # The manifest lists the factory presets.
    _kelm_patch_juce_file("${client}" [==[
        for (auto i = 0, end = proc.getNumPrograms(); i < end; ++i)
        {
            os << "<" << getPresetUri (i) << ">\n"
                  "\ta pset:Preset ;\n"
                  "\tlv2:appliesTo <" JucePlugin_LV2URI "> ;\n"
                  "\trdfs:label \"" << proc.getProgramName (i) << "\" ;\n"
                  "\tstate:state [ <" << JucePluginLV2UriProgram << "> \"" << i << "\"^^xsd:int ; ] .\n"
                  "\n";
        }

        return Result::ok();
]==] [==[
        return kelm::plugins::kelmdelay::Lv2Description::writePresets (proc, os, libraryPath.getSiblingFile ("presets.ttl"),
                                                                       JucePlugin_LV2URI, JucePluginLV2UriState);
]==])

    _kelm_patch_juce_file("${client}" [==[
            os << "\trdfs:range atom:Float ;\n";

            if (auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param))
            {
                os << "\tlv2:default " << rangedParam->convertFrom0to1 (rangedParam->getDefaultValue()) << " ;\n"
                      "\tlv2:minimum " << rangedParam->getNormalisableRange().start << " ;\n"
                      "\tlv2:maximum " << rangedParam->getNormalisableRange().end;
            }
            else
            {
                os << "\tlv2:default " << param.getDefaultValue() << " ;\n"
                      "\tlv2:minimum 0.0 ;\n"
                      "\tlv2:maximum 1.0";
            }

            // Avoid writing out loads of scale points for parameters with lots of steps
            constexpr auto stepLimit = 1000;
            const auto numSteps = param.getNumSteps();

            if (param.isDiscrete() && 2 <= numSteps && numSteps < stepLimit)
            {
                os << "\t ;\n"
                      "\tlv2:portProperty lv2:enumeration " << (param.isBoolean() ? ", lv2:toggled " : "") << ";\n"
                      "\tlv2:scalePoint ";

                const auto maxIndex = numSteps - 1;

                for (int i = 0; i < numSteps; ++i)
                {
                    const auto value = (float) i / (float) maxIndex;
                    const auto text = param.getText (value, 1024);

                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << text << "\" ;\n"
                          "\t\trdf:value " << value << " ;\n"
                          "\t]";
                }
            }
]==] [==[
            const auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param);
            const auto toOwnUnits = [rangedParam] (float normalised)
            {
                return rangedParam != nullptr ? rangedParam->convertFrom0to1 (normalised) : normalised;
            };

            os << "\trdfs:range " << (isLv2Toggle (param) ? "atom:Bool" : isLv2Enumeration (param) ? "atom:Int" : "atom:Float") << " ;\n"
                  "\tlv2:default " << toOwnUnits (param.getDefaultValue()) << " ;\n"
                  "\tlv2:minimum " << toOwnUnits (0.0f) << " ;\n"
                  "\tlv2:maximum " << toOwnUnits (1.0f);

            if (const auto unit = kelm::plugins::kelmdelay::Lv2Description::unitUri (param); unit.isNotEmpty())
                os << " ;\n"
                      "\tunits:unit <" << unit << ">";

            if (isLv2Enumeration (param))
            {
                os << " ;\n"
                      "\tlv2:scalePoint ";

                const auto maxIndex = param.getNumSteps() - 1;

                for (int i = 0; i <= maxIndex; ++i)
                {
                    const auto value = (float) i / (float) maxIndex;

                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << param.getText (value, 1024) << "\" ;\n"
                          "\t\trdf:value " << roundToInt (toOwnUnits (value)) << " ;\n"
                          "\t]";
                }
            }
]==])

    _kelm_patch_juce_file("${client}" [==[              "lv2:Plugin"
]==] [==[              "lv2:DelayPlugin , doap:Project"
]==])
    # Hosts find plug-ins as lv2:Plugin in the manifest and file them by the class beside it.
    _kelm_patch_juce_file("${client}" "\"\\ta lv2:Plugin ;\\n\"" "\"\\ta lv2:Plugin , lv2:DelayPlugin ;\\n\"")
    _kelm_patch_juce_file("${client}" [==[
              "\t\tfoaf:mbox <" JucePlugin_ManufacturerEmail "> ;\n"
              "\t] ;\n"
]==] [==[
              << (String (JucePlugin_ManufacturerEmail).isEmpty() ? String()
                                                                  : String ("\t\tfoaf:mbox <mailto:" JucePlugin_ManufacturerEmail "> ;\n")) <<
              "\t] ;\n"
]==])

    _kelm_patch_juce_file("${client}" [==[
              "\t\topts:interface ,\n"
              "\t\tui:noUserResize ,\n" // resize and noUserResize are always present in the extension data array
              "\t\tui:resize ;\n"
]==] [==[
              "\t\topts:interface ,\n"
              "\t\tui:resize ;\n"
]==])
    _kelm_patch_juce_file("${client}" [==[
              "\t\t" << resizeFeatureString << " ,\n"
              "\t\topts:interface ,\n"
              "\t\topts:options ;\n\n"
]==] [==[
              "\t\t" << resizeFeatureString << " ,\n"
              "\t\topts:options ;\n\n"
]==])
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
    file(COPY "${JUCE_MODULES_DIR}/juce_gui_basics" "${JUCE_MODULES_DIR}/juce_audio_plugin_client"
         DESTINATION "${KELM_PATCHED_JUCE_DIR}")
    file(COPY "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h"
         DESTINATION "${KELM_PATCHED_JUCE_DIR}/juce_audio_processors/format_types")
    _kelm_patch_gui_basics()
    _kelm_patch_vst3_wrapper()
    _kelm_patch_lv2_client()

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
