#include "UserPresets.h"

#include "ParameterFactory.h"
#include "UserDataFolder.h"

#include <algorithm>
#include <cmath>

namespace kelm::core
{
namespace
{
    bool hasTooManyTags (const juce::MemoryBlock& bytes)
    {
        const auto* text = static_cast<const char*> (bytes.getData());
        return std::count (text, text + bytes.getSize(), '<') > UserPresets::maxTags;
    }

    // Markup that a preset never holds and that JUCE's parser never finishes: entities declared
    // in a document type may refer to themselves, and a processing instruction followed by text
    // inside an element makes it loop for ever.
    bool hasMarkupThatHangsTheParser (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        const auto afterDeclaration = trimmed.startsWith ("<?xml") ? trimmed.fromFirstOccurrenceOf ("?>", false, false)
                                                                   : trimmed;
        return text.containsIgnoreCase ("<!DOCTYPE") || afterDeclaration.contains ("<?");
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
    {
        juce::FileInputStream input (file);
        if (! file.existsAsFile() || ! input.openedOk())
            return nullptr;

        juce::MemoryBlock bytes;
        input.readIntoMemoryBlock (bytes, static_cast<ssize_t> (UserPresets::maxFileBytes + 1));
        if (bytes.getSize() > UserPresets::maxFileBytes || hasTooManyTags (bytes))
            return nullptr;

        const auto text = juce::MemoryInputStream (bytes, false).readEntireStreamAsString();
        return hasMarkupThatHangsTheParser (text) ? nullptr : juce::XmlDocument::parse (text);
    }
} // namespace

UserPresets::UserPresets (juce::String name) : pluginName (std::move (name)) {}

juce::File UserPresets::getFolder() const
{
    return userDataFolder().getChildFile (pluginName).getChildFile ("Presets");
}

juce::StringArray UserPresets::getNames() const
{
    juce::StringArray names;
    for (const auto& file : getFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
        names.add (file.getFileNameWithoutExtension());
    names.sortNatural();
    return names;
}

juce::File UserPresets::getFile (const juce::String& name) const
{
    return getFolder().getChildFile (juce::File::createLegalFileName (name) + fileExtension);
}

std::optional<std::vector<std::pair<juce::String, float>>> UserPresets::read (const juce::String& name) const
{
    const auto xml = parse (getFile (name));
    if (xml == nullptr)
        return std::nullopt;

    std::vector<std::pair<juce::String, float>> values;
    for (const auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        if (id.isEmpty() || id == ParameterFactory::bypassId || ! child->hasAttribute ("value"))
            continue;

        // NaN or infinity would poison the audio; such a child counts as missing.
        const auto value = static_cast<float> (child->getDoubleAttribute ("value"));
        if (std::isfinite (value))
            values.emplace_back (id, value);
    }
    return values;
}
} // namespace kelm::core
