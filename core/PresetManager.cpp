/*
 * Manages factory and user presets for one parameter tree. Factory presets come from a fixed
 * table, user presets are read and written through a UserPresets store, and loading a preset
 * pushes its values into the parameters. Alongside the parameters it keeps a record, guarded by
 * recordLock, of the current preset name and the normalised values that preset set. isModified
 * compares against this record, and it is saved into and restored from the plug-in state. Every
 * record change goes through setRecord, which sends a change message after the lock is released.
 */
#include "PresetManager.h"

#include "ParameterFactory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kelm::core
{
namespace
{
    constexpr const char* nameProperty = "name";
    constexpr const char* parameterType = "PARAM";
    constexpr const char* idProperty = "id";
    constexpr const char* valueProperty = "value";

    bool isControlCharacter (juce::juce_wchar c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

    // The name is shown in the header and becomes a file name when the user saves or deletes, so
    // only one-line text of a sane length is taken from a block.
    juce::String recordedName (const juce::ValueTree& record)
    {
        const auto& name = record.getProperty (nameProperty);
        if (! name.isString())
            return {};

        // Checked first: a broken UTF-8 sequence would let the walks below run past its end.
        const auto text = name.toString();
        if (! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), std::numeric_limits<int>::max()))
            return {};
        // A name longer than maxRecordedNameLength is refused whole rather than cut, so a recorded
        // name is either kept as it is or dropped to empty.
        if (text.length() > PresetManager::maxRecordedNameLength)
            return {};
        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
            if (isControlCharacter (*c))
                return {};
        return text;
    }

    std::optional<float> recordedNormalisedValue (const juce::ValueTree& record,
                                                  const juce::RangedAudioParameter& parameter)
    {
        // A missing PARAM child yields an invalid tree whose property is void, so it fails the
        // number check below just like a non-numeric value.
        const auto& value = record.getChildWithProperty (idProperty, parameter.paramID).getProperty (valueProperty);
        if (! value.isDouble() && ! value.isInt() && ! value.isInt64())
            return std::nullopt;

        // Values are recorded in the parameter's own units and converted back to normalised here;
        // an infinite or NaN number is dropped.
        const auto units = static_cast<float> (static_cast<double> (value));
        if (! std::isfinite (units))
            return std::nullopt;
        return parameter.convertTo0to1 (units);
    }
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree, juce::String name,
                              int formatVersion, std::vector<FactoryPreset> factoryTable)
    : parameters (parameterTree), userPresets (std::move (name), formatVersion),
      factoryPresets (std::move (factoryTable)),
      loadedValues (currentNormalisedValues())
{
}

PresetManager::~PresetManager() = default;

juce::File PresetManager::getPresetDirectory() const { return userPresets.getFolder(); }

juce::StringArray PresetManager::getFactoryPresetNames() const { return namesOf (factoryPresets); }

juce::StringArray PresetManager::getUserPresetNames() const { return userPresets.getNames(); }

juce::StringArray PresetManager::getAllPresetNames() const
{
    auto names = getFactoryPresetNames();
    names.addArray (getUserPresetNames());
    return names;
}

PresetManager::SaveCheck PresetManager::checkSave (const juce::String& name) const
{
    SaveCheck check;
    check.storedName = UserPresets::storedNameFor (name);
    // Factory names are refused in any case, both as typed and as they would be stored, so a user
    // preset never takes a factory preset's name in another case.
    if (isFactoryNameInAnyCase (name.trim()) || isFactoryNameInAnyCase (check.storedName))
    {
        check.verdict = juce::Result::fail ("\"" + check.storedName + "\" is a factory preset; choose another name.");
        return check;
    }
    check.verdict = UserPresets::checkStoredName (check.storedName);
    if (check.verdict.failed())
        return check;

    const auto ignoreCase = ! juce::File::areFileNamesCaseSensitive();
    // On a match the listed spelling wins and is marked as replaced: if the stored name is "warm
    // pad" and "Warm Pad" is listed on a case-insensitive file system, the save overwrites "Warm
    // Pad".
    for (const auto& listed : getUserPresetNames())
        if (ignoreCase ? listed.equalsIgnoreCase (check.storedName) : listed == check.storedName)
            check.storedName = check.replaces = listed;
    return check;
}

juce::Result PresetManager::savePreset (const juce::String& name)
{
    const auto check = checkSave (name);
    if (check.verdict.failed())
        return check.verdict;

    auto state = parameters.copyState();
    // Walks backwards so that removing a child never shifts one still to be visited; this keeps
    // the bypass parameter out of every saved file.
    for (auto i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).getProperty ("id").toString() == ParameterFactory::bypassId)
            state.removeChild (i, nullptr);

    const auto xml = state.createXml();
    if (xml == nullptr)
        return juce::Result::fail ("Could not save \"" + check.storedName + "\".");
    if (const auto written = userPresets.write (check.storedName, *xml); written.failed())
        return written;

    // The name the list holds, so the header names a preset that stepping can find.
    setCurrentPreset (check.storedName);
    return juce::Result::ok();
}

juce::Result PresetManager::loadPreset (const juce::String& name)
{
    // Factory names are matched first and exactly; a failed user read returns its error before any
    // parameter changes.
    if (const auto* preset = findFactoryPreset (name))
    {
        applyPresetValues (preset->values);
        setCurrentPreset (name);
        return juce::Result::ok();
    }

    FactoryPreset::Values values;
    if (const auto read = userPresets.read (name, values); read.failed())
        return read;

    applyPresetValues (values);
    setCurrentPreset (name);
    return juce::Result::ok();
}

juce::Result PresetManager::checkPreset (const juce::String& name) const
{
    FactoryPreset::Values values;
    // Reads a user preset into a discarded map only to learn whether it would load.
    return findFactoryPreset (name) != nullptr ? juce::Result::ok() : userPresets.read (name, values);
}

juce::Result PresetManager::deletePreset (const juce::String& name)
{
    // A factory preset cannot be deleted; the call returns ok and changes nothing.
    if (findFactoryPreset (name) != nullptr)
        return juce::Result::ok();

    if (! userPresets.getFile (name).deleteFile())
        return juce::Result::fail ("Could not delete \"" + name + "\": the file or its folder is write-protected.");
    {
        // The header name is cleared only when the deleted preset is the current one.
        const std::scoped_lock lock (recordLock);
        if (currentPresetName == name)
            currentPresetName = {};
    }
    sendChangeMessage();
    return juce::Result::ok();
}

juce::String PresetManager::stepPreset (int delta)
{
    const auto names = getAllPresetNames();
    if (names.isEmpty())
        return {};

    const auto count = names.size();
    const auto found = names.indexOf (getCurrentPresetName());
    const auto direction = delta < 0 ? -1 : 1;
    // The double modulo keeps any delta in range, negative ones included. With 5 names, current
    // index 1 and delta -3, (1 - 3) % 5 is -2, and adding 5 then taking modulo 5 gives 3. When the
    // current name is not in the list, stepping starts at the first name.
    auto target = found < 0 ? 0 : ((found + delta) % count + count) % count;

    // Never more than once round the list, so a folder of nothing but broken files ends too.
    juce::StringArray passedOver;
    for (int tried = 0; tried < count; ++tried)
    {
        const auto loaded = loadPreset (names[target]);
        if (loaded.wasOk())
            break;
        passedOver.add (loaded.getErrorMessage());
        // A preset that fails to load is passed over, one place further in the step's direction.
        // After count failures the current preset stays as it was and every error is returned.
        target = ((target + direction) % count + count) % count;
    }
    return passedOver.isEmpty() ? juce::String() : "Skipped: " + passedOver.joinIntoString (" ");
}

const FactoryPreset* PresetManager::findFactoryPreset (const juce::String& name) const
{
    // An exact, case-sensitive match; isFactoryNameInAnyCase below is the case-blind form used
    // when saving.
    for (const auto& preset : factoryPresets)
        if (preset.name == name)
            return &preset;
    return nullptr;
}

bool PresetManager::isFactoryNameInAnyCase (const juce::String& name) const
{
    return std::any_of (factoryPresets.begin(), factoryPresets.end(),
                        [&name] (const FactoryPreset& preset) { return preset.name.equalsIgnoreCase (name); });
}

// Bypass is how the user listens, not part of a sound: presets neither store nor set it, and
// switching it does not edit the loaded preset.
juce::Array<juce::RangedAudioParameter*> PresetManager::getPresetParameters() const
{
    juce::Array<juce::RangedAudioParameter*> ranged;
    // The dynamic_cast skips parameters that are not ranged, and the bypass id is left out.
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* rangedParameter = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (rangedParameter->paramID != ParameterFactory::bypassId)
                ranged.add (rangedParameter);
    return ranged;
}

// Every parameter goes straight to its final value, the preset's or its default: the audio
// thread never sees a default in between, and the host records one change at most.
void PresetManager::applyPresetValues (const FactoryPreset::Values& values)
{
    std::map<juce::String, float> targets;
    // Every preset parameter starts at its default, so a parameter the preset leaves out is reset.
    // Ids in the values that are not preset parameters, bypass included, are ignored.
    for (const auto* parameter : getPresetParameters())
        targets[parameter->paramID] = parameter->getDefaultValue();

    for (const auto& [id, value] : values)
        if (const auto target = targets.find (id); target != targets.end())
            target->second = parameters.getParameter (id)->convertTo0to1 (value);

    // The tree records parameter changes when it is next flushed, into whatever transaction is
    // open then. Flushed here between two transactions of its own, a load is one undo step that
    // shares nothing with the edits before or after it.
    if (parameters.undoManager != nullptr)
        parameters.undoManager->beginNewTransaction();

    for (auto* parameter : getPresetParameters())
        if (const auto target = targets.find (parameter->paramID); target != targets.end())
            applyNormalised (*parameter, target->second);

    // The returned copy is discarded; copyState is called here for its flush.
    parameters.copyState();
    if (parameters.undoManager != nullptr)
        parameters.undoManager->beginNewTransaction();
}

// One gesture per changed parameter, so host automation records each change once.
void PresetManager::applyNormalised (juce::RangedAudioParameter& parameter, float target)
{
    // A parameter already within 1e-6 of its target is left alone, so an unchanged parameter sends
    // no gesture to the host.
    if (std::abs (parameter.getValue() - target) <= 1.0e-6f)
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
}

juce::String PresetManager::getCurrentPresetName() const
{
    const std::scoped_lock lock (recordLock);
    return currentPresetName;
}

std::map<juce::String, float> PresetManager::getLoadedValues() const
{
    const std::scoped_lock lock (recordLock);
    return loadedValues;
}

bool PresetManager::isModified() const
{
    // The normalised difference allowed before a parameter counts as changed. Recorded ids no
    // longer found among the parameters are ignored.
    constexpr float tolerance = 1e-4f;
    for (const auto& [id, loaded] : getLoadedValues())
        if (const auto* parameter = parameters.getParameter (id);
            parameter != nullptr && std::abs (parameter->getValue() - loaded) > tolerance)
            return true;
    return false;
}

juce::ValueTree PresetManager::createStateRecord() const
{
    juce::String name;
    std::map<juce::String, float> values;
    {
        // Copies the record under the lock and builds the tree outside it.
        const std::scoped_lock lock (recordLock);
        name = currentPresetName;
        values = loadedValues;
    }

    juce::ValueTree record (stateRecordType, { { nameProperty, name } });
    for (const auto* parameter : getPresetParameters())
    {
        const auto loaded = values.find (parameter->paramID);
        if (loaded == values.end())
            continue;
        // Stored in the parameter's units, the form that restoreStateRecord reads back through
        // recordedNormalisedValue.
        const auto units = parameter->convertFrom0to1 (loaded->second);
        record.appendChild (juce::ValueTree (parameterType, { { idProperty, parameter->paramID },
                                                              { valueProperty, units } }),
                            nullptr);
    }
    return record;
}

void PresetManager::restoreStateRecord (const juce::ValueTree& record)
{
    // Starts from the present values, so a parameter that is missing or malformed in the record
    // counts as unmodified; a refused name becomes empty.
    auto values = currentNormalisedValues();
    for (const auto* parameter : getPresetParameters())
        if (const auto recorded = recordedNormalisedValue (record, *parameter))
            values[parameter->paramID] = *recorded;

    setRecord (recordedName (record), std::move (values));
}

// Called after values have been applied or saved, so the loaded values are whatever the parameters
// now hold.
void PresetManager::setCurrentPreset (const juce::String& name) { setRecord (name, currentNormalisedValues()); }

void PresetManager::setRecord (juce::String name, std::map<juce::String, float> values)
{
    {
        const std::scoped_lock lock (recordLock);
        currentPresetName = std::move (name);
        loadedValues = std::move (values);
    }
    // Sent only once the lock has been released.
    sendChangeMessage();
}

std::map<juce::String, float> PresetManager::currentNormalisedValues() const
{
    std::map<juce::String, float> values;
    // getValue is the normalised value, the same scale that loadedValues and isModified use.
    for (const auto* parameter : getPresetParameters())
        values[parameter->paramID] = parameter->getValue();
    return values;
}
} // namespace kelm::core
